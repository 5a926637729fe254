// How this run of the program goes: with its window or hidden (a tool's run from the command
// line), on a screen or without one, whether the window is closing, and the exit status the run
// ends with. It is the speech controller's shell port: it also paces the tick and closes the window.
#pragma once

#include "controller/controller_ports.h"
#include "controller/exit_status.h"

class Form1;

class ProgramRun : public ShellPort {
 public:
  explicit ProgramRun(Form1& window) : window_(window) {}

  // Sets the interval of the window's tick timer to 1 ms: the next tick follows at once.
  void kick() override;
  void restoreTickInterval() override;
  bool hiddenRun() const override { return hidden_; }
  bool closeMainWindow() override;
  // Keeps the worst status reported.
  void reportExitStatus(int status) override;

  // Start-up sets it from the command line; a hidden run shows no window and waits on no box.
  void setHidden(bool hidden) { hidden_ = hidden; }
  // The windows live off screen (a platform without a display): nobody sees them.
  void setNoDisplay(bool noDisplay) { noDisplay_ = noDisplay; }
  bool windowSeen() const override { return !hidden_ && !noDisplay_; }
  // Closes the window without asking about edited text: the program ends on a signal.
  void closeUnasked();
  bool closingUnasked() const { return unasked_; }
  // The window is closing; set once, by its unload.
  void startClosing() { closing_ = true; }
  bool closing() const { return closing_; }
  int exitCode() const { return exitCode_; }

 private:
  Form1& window_;
  bool hidden_ = false;
  bool noDisplay_ = false;
  bool closing_ = false;
  bool unasked_ = false;
  int exitCode_ = kExitDone;
};
