// Offscreen sprites through the plug-in's own drawing destination onto the demo host's stage: the
// player's surface is made compatible with the context, and the host copies its image with the ink.
#include <gtest/gtest.h>

#include <cstring>

#include "player/host_draw_destination.h"
#include "sprite/tests/sprite_fixture.h"

namespace cinebox::testing {
namespace {

constexpr int kStageWidth = 200, kStageHeight = 150;
constexpr modlet::HostRect kSpriteRect{10, 20, 130, 180};
constexpr std::uint32_t kStageBlue = 0x0000FF;  // as the stage image stores it: blue in the low byte

// A colour given as red, green, blue with the "resolved" kind byte.
std::uint32_t rgbEntry(std::uint32_t bgrPixel) {
  return (bgrPixel >> 16 & 0xFF) | (bgrPixel & 0xFF00) | (bgrPixel & 0xFF) << 16 | 1u << 24;
}

class HostDrawing : public SpriteTest {
 protected:
  // The actor's player draws through the plug-in's destination instead of the recording fake.
  void makeHostActor() {
    makeActor();
    actor->Notify(kNoticePlayer, 0);
    delete player;
    player = new MoviePlayer(&owner, PlayerServices{nullptr, &SharedDrawDestination(Plugin()), nullptr});
    actor->Notify(kNoticePlayer, reinterpret_cast<uintptr_t>(player));
  }
  std::uint32_t pixel(int x, int y) const {
    std::uint32_t p;
    std::memcpy(&p, stage.offscreenPixels() + (std::size_t(y) * kStageWidth + x) * 4, 4);
    return p & 0xFFFFFF;
  }
  std::vector<std::uint32_t> snapshot() const {
    std::vector<std::uint32_t> all;
    for (int y = 0; y < kStageHeight; ++y)
      for (int x = 0; x < kStageWidth; ++x) all.push_back(pixel(x, y));
    return all;
  }
  void draw(std::uintptr_t kind, std::int32_t ink, std::uint32_t background) {
    actor->Draw({kSpriteRect, 0, ink, {0, background}, 0}, stage.context(kind));
  }
  static bool insideSprite(int x, int y) {
    return x >= kSpriteRect.left && x < kSpriteRect.right && y >= kSpriteRect.top && y < kSpriteRect.bottom;
  }

  host::SpriteStage stage{kStageWidth, kStageHeight};
};

TEST_F(HostDrawing, OffscreenContextsGetTheMovieInsideTheSpriteOnly) {
  for (std::uintptr_t kind : {modlet::kDrawDib, modlet::kDrawOffscreenDc}) {
    makeHostActor();
    stage.fillOffscreen(gdi::rgb(0, 0, 255));
    draw(kind, host::kInkCopy, rgbEntry(0xFFFFFF));
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kStageHeight; ++y)
      for (int x = 0; x < kStageWidth; ++x)
        if (pixel(x, y) != kStageBlue) ++(insideSprite(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 160 * 120 / 2) << "kind " << kind;
    EXPECT_EQ(0, changedOutside) << "kind " << kind;
  }
}

TEST_F(HostDrawing, BackgroundTransparentInkKeepsTheStageWhereTheMovieHasTheBackgroundColour) {
  makeHostActor();
  stage.fillOffscreen(gdi::rgb(0, 0, 255));
  draw(modlet::kDrawDib, host::kInkCopy, rgbEntry(0xFFFFFF));
  const std::vector<std::uint32_t> copied = snapshot();
  const std::uint32_t background = pixel(kSpriteRect.left + 2, kSpriteRect.top + 2);
  ASSERT_NE(kStageBlue, background);

  stage.fillOffscreen(gdi::rgb(0, 0, 255));
  draw(modlet::kDrawDib, host::kInkBackgroundTransparent, rgbEntry(background));
  int kept = 0;
  for (int y = 0; y < kStageHeight; ++y)
    for (int x = 0; x < kStageWidth; ++x) {
      const std::uint32_t before = copied[std::size_t(y) * kStageWidth + x];
      const std::uint32_t expected = before == background ? kStageBlue : before;
      ASSERT_EQ(expected, pixel(x, y)) << x << "," << y;
      kept += before == background && insideSprite(x, y);
    }
  EXPECT_GT(kept, 0);
}

TEST_F(HostDrawing, WithoutAContextNothingIsDrawn) {
  makeHostActor();
  stage.fillOffscreen(gdi::rgb(0, 0, 255));
  draw(modlet::kDrawDib, host::kInkCopy, rgbEntry(0xFFFFFF));
  ASSERT_NE(kStageBlue, pixel(kSpriteRect.left + 2, kSpriteRect.top + 2));
  stage.fillOffscreen(gdi::rgb(0, 0, 255));
  uint8_t colours[8] = {};
  player->DrawPlayer(DrawContext{}, host::kInkCopy, colours);  // outside an actor's Draw
  for (std::uint32_t p : snapshot()) ASSERT_EQ(kStageBlue, p);
}

}  // namespace
}  // namespace cinebox::testing
