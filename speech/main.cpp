// The speech program: the main window's start-up does the rest, the command
// line included.
#include <core/random.h>

#include <QApplication>

#include "shell/form1.h"

int main(int argc, char** argv) {
  // Without a display (a command-line render on a server) the windows live off
  // screen and every message box answers with its default button instead of
  // waiting for a click.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  core::SystemRandom random;
  random.seedFromClock();
  core::setRandom(&random);

  int result = 0;
  {
    Form1 form;
    form.CommandLine = QApplication::arguments().mid(1);
    form.onUnloaded = [](forms::Form&) { QApplication::quit(); };
    form.load();
    // Start-up that ended early still shows its disabled window; one that
    // closed it ends here.
    if (!form.isUnloaded()) {
      if (!form.HiddenMode) form.show();
      result = app.exec();
    }
    result = result ? result : form.ExitCode;
  }
  core::setRandom(nullptr);
  return result;
}
