// A playing movie sprite turned through its `rotation` property, drawn on the demo host's stage
// and compared with FFmpeg's own decode of the frame shown, turned the same way.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <host/score_runner.h>

#include "member/tests/live_sprite_fixture.h"
#include "movie_test_support.h"
#include "reference_decode.h"

namespace {

using namespace cinebox;
using cinebox::test::testMovie;

constexpr int kSide = 160;  // square.mov: 160 x 160, 30 frames a second
constexpr int kShownFrame = 15;

// Every picture of the movie as FFmpeg decodes it.
std::vector<QImage> ffmpegFrames(const std::string& path) {
  std::vector<QImage> frames;
  qt::fixture::decodeToBgra(path, [&](const std::uint8_t* pixels, int width, int height, int rowBytes) {
    frames.push_back(QImage(pixels, width, height, rowBytes, QImage::Format_RGB32).copy());
  });
  return frames;
}

class SpriteRotationPlacement : public cinebox::test::LiveSpriteFixture {
 protected:
  void SetUp() override {
    LiveSpriteFixture::SetUp();
    frames = ffmpegFrames(testMovie("square.mov"));
    ASSERT_EQ(frames.size(), 30u);
  }

  // Plays square.mov as a sprite filling the stage's corner, turns it by `degrees` while it plays
  // and draws it half a second in (frame 15); returns the sprite's square as the stage shows it.
  QImage playTurned(bool direct, double degrees, bool cropAndCentre) {
    host::ScoreClock clock(true);  // the movie's time moves only with the test
    link(testMovie("square.mov"));
    EXPECT_EQ(modlet::kOk, set(kSymDirectToStage, integer(direct ? 1 : 0)));
    EXPECT_EQ(modlet::kOk, set(kSymCrop, integer(cropAndCentre)));
    EXPECT_EQ(modlet::kOk, set(kSymCenter, integer(cropAndCentre)));
    if (!showSprite({0, 0, kSide, kSide})) return {};
    drawFrame();
    modlet::SpritePlayback* face = playback();
    EXPECT_EQ(modlet::kOk, face->ops->play(face));
    face->ops->release(face);
    modlet::HostValue angle{};
    host.values()->ops->fromFloat(host.values(), degrees, &angle);
    EXPECT_EQ(modlet::kOk, actor->ops->setProp(actor, host::symbolOfName(host, "rotation"), &angle));
    host.values()->ops->releaseValue(host.values(), &angle);
    clock.moveTo(kShownFrame * 1000 / 30 + 1);
    drawFrame();
    EXPECT_EQ("30", spriteGet("movietime")) << "ticks: half a second in";
    // The pass of the sprite's drawing mode: the window, or the offscreen stage image.
    const std::uint8_t* pixels = direct ? stage.windowPixels().data() : stage.offscreenPixels();
    const QImage shown =
        QImage(pixels, stage.width(), stage.height(), stage.width() * 4, QImage::Format_RGB32)
            .copy(0, 0, kSide, kSide);
    dropSprite();
    return shown;
  }

  std::vector<QImage> frames;
};

// Quarter turns of a square sprite cover its whole box and show the frame turned pixel for pixel,
// offscreen and direct to stage alike.
TEST_F(SpriteRotationPlacement, QuarterTurnsShowTheFrameTurnedExactly) {
  for (const bool direct : {false, true}) {
    for (const int degrees : {90, 180, 270}) {
      SCOPED_TRACE(std::to_string(degrees) + (direct ? " degrees, direct to stage" : " degrees, offscreen"));
      const QImage shown = playTurned(direct, degrees, false);
      const QImage turned = frames[kShownFrame].transformed(QTransform().rotate(degrees));
      EXPECT_GE(qt::testing::psnr(shown, turned), 40.0);
      EXPECT_EQ(shown, turned) << "a quarter turn moves pixels without blending them";
    }
  }
}

// Other angles turn the frame about the sprite's centre, blending neighbouring pixels; a cropped,
// centred sprite shows the middle of the turned picture at its own size.
TEST_F(SpriteRotationPlacement, AnOddAngleTurnsTheFrameAboutItsCentre) {
  constexpr double kDegrees = 30;
  // The frame turned about the sprite's centre by Qt's painter, blending as it goes.
  QImage turned(kSide, kSide, QImage::Format_RGB32);
  turned.fill(Qt::white);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(kSide / 2.0, kSide / 2.0);
    painter.rotate(kDegrees);
    painter.translate(-kSide / 2.0, -kSide / 2.0);
    painter.drawImage(0, 0, frames[kShownFrame]);
  }
  // Within this circle the turned square covers the sprite whatever the angle.
  const auto inside = [](int x, int y) {
    const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
    return dx * dx + dy * dy < 70.0 * 70.0;
  };
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct to stage" : "offscreen");
    EXPECT_GE(qt::testing::psnr(playTurned(direct, kDegrees, true), turned, inside), 40.0);
  }
}

}  // namespace
