// The speech program. Start-up, settings and the command line come with the application shell;
// this starts the main window with the editor, the main voice and the speech controller.
#include <core/random.h>

#include <QApplication>

#include "shell/form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  core::SystemRandom random;
  random.seedFromClock();
  core::setRandom(&random);

  Form1 form;
  form.Voice = std::make_unique<sapi::SpVoice>();
  form.PlayOverVoice = std::make_unique<sapi::SpVoice>();
  form.PlayOverVoice->setPriority(sapi::SVPOver);
  form.connectEngineEvents();
  form.onUnloaded = [](forms::Form&) { QApplication::quit(); };
  form.load();
  form.show();
  const int result = app.exec();
  core::setRandom(nullptr);
  return result;
}
