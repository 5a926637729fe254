/*
 * Reports the primary screen's size in pixels, or in twips through pixelsToTwips, falling back to
 * 800 x 600 without a screen; a non-empty test size set here wins. doEvents flushes posted events,
 * then processes pending ones.
 */
#include "forms/screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "forms/units.h"

namespace forms {
namespace {
QSize testScreen;
}

QSize screenPixels() {
  if (!testScreen.isEmpty()) return testScreen;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(800, 600);
}

int screenWidthTwips() {
  return pixelsToTwips(screenPixels().width());
}
int screenHeightTwips() {
  return pixelsToTwips(screenPixels().height());
}
void setScreenPixelsForTest(QSize size) {
  testScreen = size;
}

void doEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace forms
