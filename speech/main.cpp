// The speech program: the main window's start-up does the rest, the command
// line included.
#include <audio/devices.h>
#include <core/inherited_process_state.h>
#include <core/random.h>
#include <core/thread_start.h>
#include <sapi/engine.h>

#include <QApplication>
#include <csignal>
#include <optional>
#include <string_view>
#include <thread>

#include "controller/exit_status.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/termination_watch.h"
#include "shell/windowless_messages.h"

namespace {

// Without a display Qt's platform says, for each window operation it cannot do, that it cannot,
// without a login session that it makes a runtime folder of its own, and for a text that mixes
// scripts, each installed font that lacks one of their tables (a hundred lines for one line of
// text): nothing the user needs on stderr. Every other message goes there after the program's name.
void platformMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
  const QString text = message.trimmed();  // the fonts' message comes indented
  if (text.startsWith(QLatin1String("This plugin does not support")) ||
      text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
      text.startsWith(QLatin1String("OpenType support missing for")))
    return;
  WriteMessageLine(message);
}

// Work done beside the window's making, or before it when the system gives no thread for it; done
// by the end of the scope either way.
class WorkBeside {
 public:
  WorkBeside(std::string_view role, void (*work)()) : thread_(core::startThread(role, work)) {
    if (!thread_) work();
  }
  ~WorkBeside() {
    if (thread_) thread_->join();
  }
  WorkBeside(const WorkBeside&) = delete;
  WorkBeside& operator=(const WorkBeside&) = delete;

 private:
  std::optional<std::thread> thread_;
};

}  // namespace

int main(int argc, char** argv) {
  core::resetInheritedProcessState();
  // A write past the file size limit (ulimit -f) fails as on a full disk, which the program reports
  // and cleans up after, rather than killing it with its temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without a display (a command-line render on a server) the windows live off
  // screen and every message box answers with its default button instead of
  // waiting for a click.
  const bool displayMissing = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                              qEnvironmentVariableIsEmpty("DISPLAY") &&
                              qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (displayMissing) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(platformMessages);
  QApplication app(argc, argv);
  const CommandLineRequest request = parseCommandLine(QApplication::arguments().mid(1));
  // Only a render ends by itself; the editor or a read-aloud without a window would run, unseen,
  // until killed.
  if (displayMissing && !request.hidden && request.kind != CommandLineRequest::Kind::Render) {
    WriteMessageLine(
        QStringLiteral("there is no display to show the window on; /hidden runs without one "
                       "(orabel /hidden /play | /wav | /mp3 document [output])"));
    return kExitNotDone;
  }
  // The engine's voice list and its worker's start, and the sound devices' list, take as long as the
  // window's making: they go on beside it. Not before the application object, which may still change
  // the environment that the worker is started with.
  const WorkBeside enginePreparation("engine preparation", sapi::prepareEngine);
  const WorkBeside devicePreparation("device preparation", audio::prepareDevices);
  core::SystemRandom random;
  random.seedFromClock();
  core::setRandom(&random);

  // Nobody sees the boxes of a hidden run or of one without a display: they also go to stderr.
  const QString platform = QGuiApplication::platformName();
  const bool noDisplay = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
  const bool windowless = request.hidden || noDisplay;
  const WindowlessMessages messages([windowless] { return windowless; });

  int result = 0;
  {
    Form1 form;
    form.CommandLine = QApplication::arguments().mid(1);
    form.run().setNoDisplay(noDisplay);
    form.onUnloaded = [](forms::Form&) { QApplication::quit(); };
    const TerminationWatch terminationWatch(form);
    form.load();
    // Start-up that ended early still shows its disabled window; one that
    // closed it ends here.
    if (!form.isUnloaded()) {
      if (!form.run().hiddenRun()) form.show();
      result = app.exec();
    }
    result = result ? result : form.run().exitCode();
  }
  core::setRandom(nullptr);
  return result;
}
