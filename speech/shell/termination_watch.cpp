#include "shell/termination_watch.h"

#include <csignal>

#include "controller/exit_status.h"
#include "controller/speech_controller.h"
#include "shell/form1.h"

namespace {

// How often the watch looks whether the aborted render has ended.
constexpr int kRenderEndPollMs = 20;

}  // namespace

TerminationWatch::TerminationWatch(Form1& form)
    : form_(form), signals_([this](int signalNumber) { signalled(signalNumber); }) {
  renderEnd_.setInterval(kRenderEndPollMs);
  QObject::connect(&renderEnd_, &QTimer::timeout, [this] { closeOnceTheRenderEnded(); });
}

void TerminationWatch::signalled(int signalNumber) {
  if (ending_) {
    if (signalNumber == SIGINT) core::TerminationSignals::endByDefault(signalNumber);
    return;
  }
  if (form_.Speech->state() != State::Rendering) return core::TerminationSignals::endByDefault(signalNumber);
  ending_ = true;
  form_.run().reportExitStatus(kExitRenderFailed);
  form_.renderMenus().AbortSaveToFile();
  renderEnd_.start();
}

// A command-line render closes the program itself at its end; any other render leaves the window.
void TerminationWatch::closeOnceTheRenderEnded() {
  if (form_.Speech->state() == State::Rendering) return;
  renderEnd_.stop();
  if (!form_.isUnloaded()) form_.run().closeUnasked();
}
