// The stage's window shows the stage window's pixels, repainted after a frame changes them, and
// hands its mouse on as the host's mouse events.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <array>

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

TEST(StageView, TheWindowsMouseBecomesHostMouseEventsWithTheButtonsDown) {
  host::SpriteStage stage(64, 48);
  host::StageView view(stage);
  std::vector<std::array<int, 4>> events;  // kind, v, h, buttons
  view.setMouseHandler([&](const host::ScoreMouse& e) {
    events.push_back({e.kind, e.v, e.h, e.buttons.value_or(-1)});
  });
  view.show();
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(30, 10));
  QTest::mouseMove(&view, QPoint(40, 12));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(40, 12));
  QTest::mousePress(&view, Qt::RightButton, {}, QPoint(1, 2));
  QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(1, 2));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(3, 4));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(70, 4));
  // clang-format off
  const std::vector<std::array<int, 4>> expected = {
      {1, 10, 30, 1}, {0, 12, 40, 1}, {3, 12, 40, 0},
      {5, 2, 1, 8}, {7, 2, 1, 0},
      {1, 4, 3, 1}, {4, 4, 70, 0},  // let go beyond the stage's right edge
  };
  // clang-format on
  // The pointer's comings and goings (23, 24) depend on the window system.
  std::erase_if(events, [](const auto& e) { return e[0] == 23 || e[0] == 24; });
  EXPECT_EQ(expected, events);
}

}  // namespace
