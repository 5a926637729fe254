// A movie declaring the largest box a movie may have (32767 x 32767, 4 GiB in 32-bit pixels) with
// small pictures: every surface the plug-in would make at that size is refused for memory, through
// the callers that make them, and what can be drawn at a sensible size still is.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>

#include "member/tests/live_sprite_fixture.h"
#include "member/tests/packed_dib.h"

namespace {

using namespace cinebox;
using cinebox::test::testMovie;

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

using HugeMoviePlacement = cinebox::test::LiveSpriteFixture;

TEST_F(HugeMoviePlacement, SurfacesPastTheMemoryLimitAreRefusedByEveryCaller) {
  constexpr modlet::HostRect kSpriteRect{0, 0, 120, 160};
  // Picture member 2, a mask: the sprite's left half.
  host.setMemberPicture(2, cinebox::test::packedDib({1, 160, 120, [](int x, int) { return x < 80; }}));
  const auto maskMember = [&] {
    modlet::HostValue member{};
    host.memberValue(host::kPictureCastLib, 2, &member);
    return member;
  };
  // Pixels of the stage's corner the sprite covers that are not white, in its left and right halves.
  const auto painted = [&](bool window) {
    const std::uint8_t* pixels = window ? stage.windowPixels().data() : stage.offscreenPixels();
    std::pair<int, int> count{0, 0};
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const std::uint8_t* p = pixels + (std::size_t(y) * stage.width() + x) * 4;
        if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++(x < 80 ? count.first : count.second);
      }
    return count;
  };
  // Draws the member's sprite in the given mode (and mask) for two frames; the stage's painted halves.
  const auto sprite = [&](bool direct, bool masked) {
    link(testMovie("huge_box.mov"));
    EXPECT_EQ(modlet::kOk, set(kSymDirectToStage, integer(direct)));
    EXPECT_EQ(modlet::kOk, set(kSymMask, masked ? maskMember() : integer(0)));
    if (!showSprite(kSpriteRect)) return std::pair{-1, -1};
    drawFrame();
    drawFrame();
    const std::pair<int, int> shown = painted(direct);
    dropSprite();
    return shown;
  };
  // The member's thumbnail drawn into the stage's window at `side` x `side`; the result.
  const auto thumbnail = [&](int side) {
    link(testMovie("huge_box.mov"));
    EXPECT_EQ(modlet::kOk, asset->ops->markMediaChanged(asset));  // drawn again, not the cached one
    const modlet::HostRect target{0, 0, side, side};
    return asset->ops->drawThumbnail(asset, stage.context(modlet::kDrawWindowDc), &target);
  };
  constexpr int kHalf = 80 * 120;
  // clang-format off
  struct Case { const char* what; std::function<std::pair<int, int>()> run; std::pair<int, int> expected; };
  const Case cases[] = {
      // The thumbnail's surface is the box fitted to the host's rectangle.
      {"a thumbnail 100 pixels a side",             [&] { return std::pair{int(thumbnail(100)), 0}; },   {0, 0}},
      {"a thumbnail 32767 pixels a side",           [&] { return std::pair{int(thumbnail(32767)), 0}; }, {int(modlet::kOutOfMemory), 0}},
      // An offscreen player's surface is the movie's own box: refused, nothing drawn.
      {"an offscreen sprite",                       [&] { return sprite(false, false); },                {0, 0}},
      // Direct to stage, the picture is scaled into the sprite; the mask's surface is the mask's size.
      {"a sprite direct to stage",                  [&] { return sprite(true, false); },                 {kHalf, kHalf}},
      {"a masked sprite direct to stage",           [&] { return sprite(true, true); },                  {kHalf, 0}},
  };
  // clang-format on
  const long before = peakKilobytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, c.run());
  }
  EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes taken";
}

}  // namespace
