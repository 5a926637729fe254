// SIGINT, SIGTERM and SIGHUP during a render end it as its Abort button does: finished parts stay,
// the current part is kept as WAV, the temporary files go, and the program then ends with the
// status of a failed render. More SIGTERMs or SIGHUPs meanwhile change nothing (`timeout` sends two
// at once); a second SIGINT (Ctrl+C pressed twice) ends the program at once. At any other time the signal
// ends the program as it always would. A signal ignored when the program started (nohup's SIGHUP) stays
// ignored, also during a render. UI thread only.
#pragma once

#include <core/termination_signals.h>

#include <QTimer>

class Form1;

class TerminationWatch {
 public:
  explicit TerminationWatch(Form1& form);

 private:
  void signalled(int signalNumber);
  void closeOnceTheRenderEnded();

  Form1& form_;
  core::TerminationSignals signals_;
  QTimer renderEnd_;
  bool ending_ = false;  // a signal aborted the render; the program ends with it
};
