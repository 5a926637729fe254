#include "shell/program_run.h"

#include <algorithm>

#include "shell/form1.h"

void ProgramRun::kick() {
  window_.controls().TimerSpeech->setInterval(kKickIntervalMs);
  // The next tick runs once the events already queued are handled: a render hands the engine its
  // next line without waiting for a timer period. The short interval stays for a tick that falls
  // due inside another one.
  window_.controls().TimerSpeech->fireSoon();
}

void ProgramRun::restoreTickInterval() {
  if (window_.controls().TimerSpeech->interval() != kTickIntervalMs)
    window_.controls().TimerSpeech->setInterval(kTickIntervalMs);
}

bool ProgramRun::closeMainWindow() {
  return window_.unload();
}

void ProgramRun::closeUnasked() {
  unasked_ = true;
  window_.unload();
}

void ProgramRun::reportExitStatus(int status) {
  exitCode_ = std::max(exitCode_, status);
}
