// The stage's window shows the stage window's pixels, repainted after a frame changes them.
#include <gtest/gtest.h>

#include <QImage>

#include "host/stage_view.h"

namespace {

TEST(StageView, ShowsTheStageWindowPixelsAfterEachChange) {
  host::SpriteStage stage(40, 30);
  host::StageView view(stage);
  EXPECT_EQ(QSize(40, 30), view.size());
  for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 128, 255)}) {
    stage.fillOffscreen(gdi::rgb(qRed(colour), qGreen(colour), qBlue(colour)));
    stage.copyOffscreenToWindow();
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(QSize(40, 30), shot.size());
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
      EXPECT_EQ(colour, shot.pixel(at) | 0xFF000000u) << at.x() << "," << at.y();
  }
}

}  // namespace
