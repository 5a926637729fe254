/*
 * Runs the score in real time in a StageView: a single-shot precise timer calls runDueFrame, which
 * runs one frame, repaints and re-arms the timer for the next frame's start on the score clock. A
 * local event loop blocks until the frames run out, afterFrame refuses or the window is hidden.
 */
#include "play_window.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "host/stage_view.h"

namespace host {

int runScoreInWindow(SpriteStage& stage, ScoreRunner& runner, ScoreClock& clock, int frames, double fps,
                     const std::string& title, const std::function<bool(int)>& afterFrame) {
  // QApplication keeps references to argc and argv, so they are static; an application is made
  // only when none exists.
  static int argc = 1;
  static char name[] = "modlet_host";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);

  StageView view(stage);
  view.setMouseHandler([&runner](const ScoreMouse& event) { runner.sendMouse(event); });
  view.setWindowTitle(QString::fromStdString(title));
  // Closing the window must not quit the application; the next tick sees it hidden and leaves the
  // loop.
  view.setAttribute(Qt::WA_QuitOnClose, false);
  int next = 0;
  bool stopped = false;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QEventLoop loop;
  const auto runDueFrame = [&] {
    if (stopped || !view.isVisible()) {
      loop.quit();
      return;
    }
    if (next < frames) {
      runner.runFrame(next);
      view.update();
      if (!afterFrame(next)) stopped = true;
      ++next;
    }
    if (next >= frames || stopped) {
      loop.quit();
      return;
    }
    const std::int64_t wait = frameStartMs(next, fps) - clock.elapsed();
    // A late frame gives a negative wait, clamped to 0, so it runs at once.
    timer.start(int(std::max<std::int64_t>(wait, 0)));
  };
  QObject::connect(&timer, &QTimer::timeout, runDueFrame);
  view.show();
  timer.start(0);
  loop.exec();
  return next;
}

}  // namespace host
