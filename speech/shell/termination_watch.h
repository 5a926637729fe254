// SIGINT and SIGTERM during a render end it as its Abort button does: finished parts stay, the
// current part is kept as WAV, the temporary files go, and the program then ends with the status
// of a failed render. At any other time the signal ends the program as it always would.
// UI thread only.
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
};
