// Every enabled picture track of a sprite's movie drawn in its layer, and setTrackEnabled taking
// effect on the stage at once, offscreen and direct to the stage.
#include <gtest/gtest.h>

#include <host/score_runner.h>

#include "member/tests/live_sprite_fixture.h"

namespace {

using cinebox::test::testMovie;

class SpriteTracks : public cinebox::test::LiveSpriteFixture {
 protected:
  // two_tracks.mov: track 1 a red 40 x 30 picture at (100, 80) in front (layer -1), listed before
  // track 2, the 160 x 120 bars behind it.
  void show(bool direct) {
    link(testMovie("two_tracks.mov"));
    ASSERT_EQ(modlet::kOk, set(cinebox::kSymDirectToStage, integer(direct ? 1 : 0)));
    ASSERT_NE(nullptr, showSprite({0, 0, 120, 160}));
    drawFrame();
  }
  // The stage pixel of the sprite's drawing pass is pure red.
  bool red(bool direct, int v, int h) {
    const std::uint8_t* pixels = direct ? stage.windowPixels().data() : stage.offscreenPixels();
    const std::uint8_t* p = pixels + (std::size_t(v) * stage.width() + h) * 4;
    return p[2] > 240 && p[1] < 15 && p[0] < 15;
  }
  void setTrackEnabled(int track, bool on) {
    modlet::HostValue args[3] = {integer(0), integer(track), integer(on ? 1 : 0)};
    modlet::HostValue result{};
    EXPECT_EQ(modlet::kOk,
              actor->ops->callMethod(actor, host::symbolOfName(host, "setTrackEnabled"), 3, args, &result));
    for (auto& arg : args) host.values()->ops->releaseValue(host.values(), &arg);
    host.values()->ops->releaseValue(host.values(), &result);
  }
};

TEST_F(SpriteTracks, EveryEnabledPictureTrackIsDrawnInItsLayerAndSwitchesAtOnce) {
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct to stage" : "offscreen");
    host::ScoreClock clock(true);  // the movie stands still: only the switch changes the picture
    show(direct);
    EXPECT_TRUE(red(direct, 95, 120)) << "the front track over the bars";
    EXPECT_FALSE(red(direct, 40, 40)) << "the bars where the front track is not";
    setTrackEnabled(1, false);
    drawFrame();
    EXPECT_FALSE(red(direct, 95, 120)) << "the bars, once the front track is off";
    setTrackEnabled(1, true);
    drawFrame();
    EXPECT_TRUE(red(direct, 95, 120)) << "the front track again";
    dropSprite();
  }
}

}  // namespace
