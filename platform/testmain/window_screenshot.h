// Pictures of windows as the user sees them, kept in the build folder's "screenshots" folder for
// a person to look at. Under an X server the picture is taken from the screen, with the frame and
// title the window manager draws; on the offscreen platform it is the window's own drawing.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testmain {

// Saves the shown window as screenshots/<name>.png beside the test's bin folder; returns the
// file's path, or "" when it could not be written.
inline QString keepScreenshot(QWidget& window, const QString& name) {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
  QPixmap picture;
  if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(&window)) {
    // The window manager has framed the window once its frame is larger than the window.
    if (!QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 10000))
      qWarning("%s: no window manager framed the window", qPrintable(name));
    window.repaint();
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  } else {
    QApplication::processEvents();
    picture = window.grab();
  }
  return picture.save(path, "PNG") ? path : QString();
}

}  // namespace testmain
