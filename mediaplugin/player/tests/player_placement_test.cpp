// Placement, clipping and drawing of a player, offscreen and direct to stage, against golden PNGs
// (QTML_UPDATE_GOLDEN=1 rewrites them). The movie is bars.mov: 160 x 120, its frame number in
// its pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi/gdi.h"
#include "movie_test_support.h"
#include "player/tests/fake_vr.h"
#include "player/tests/player_fakes.h"

namespace cinebox {
namespace {

using qt::Rect;

// Two four-byte colour entries, each ending in 1. That is the form the ink test shows after the
// player resolves a palette entry.
const uint8_t kResolvedColours[8] = {0, 0, 0, 1, 255, 255, 255, 1};

// The host's stage: a window whose pixels GDI knows, so a port can be made over it.
struct Stage {
  static constexpr uintptr_t kWindow = 0x57A6E;
  // A 240 × 160 buffer is registered with GDI under kWindow. The destructor unregisters it, so the
  // next fixture can register the same handle.
  Stage() : pixels(240, 160) {
    gdi::registerWindowSurface(kWindow, {pixels.bytes.data(), pixels.width, pixels.height, pixels.rowBytes});
  }
  ~Stage() { gdi::unregisterWindowSurface(kWindow); }
  qt::testing::PixelBuffer pixels;
};

class PlayerPlacement : public ::testing::Test {
 protected:
  // Every destination draw is also copied onto the stage pixels that the golden images are
  // compared with.
  PlayerPlacement() { destination.stage = stage.pixels.target(); }

  // Opens the player with `flags` on and `sprite` as its rectangle, activates it at the first frame.
  void openWith(std::initializer_list<uint32_t> flags, const Rect& sprite) {
    for (uint32_t flag : flags) player.SetPlayerFlag(flag, true);
    player.SetDrawTarget(DrawTarget{{2, 0, 1, 0, 0}});
    player.SetDrawWindow(Stage::kWindow);
    player.SetSpriteRect(sprite);
    // Flags, draw target, window and sprite rectangle are all set before opening.
    ASSERT_EQ(player.OpenPlayer(), 0);
    player.SetPlayerActive(true);
  }
  double stageAgainstGolden(const std::string& name) {
    return qt::testing::compareWithGolden(stage.pixels.image(), name);
  }

  testing::FakeOwner owner;
  testing::FakeDestination destination;
  Stage stage;
  MoviePlayer player{&owner, {nullptr, &destination, nullptr}};
};

TEST_F(PlayerPlacement, OffscreenWithoutCropStretchesTheWholeImageOntoTheSprite) {
  openWith({}, Rect{20, 10, 120, 210});
  ASSERT_EQ(player.DrawPlayer(DrawContext{}, 0, kResolvedColours), 0);
  ASSERT_EQ(destination.draws.size(), 1u);
  // Without crop, the whole 160 x 120 frame is the source and the sprite, 200 wide and 100 tall,
  // is the destination, so the image is stretched.
  EXPECT_EQ(destination.draws[0].source, (Rect{0, 0, 120, 160}));
  EXPECT_EQ(destination.draws[0].dest, (Rect{20, 10, 120, 210}));
  EXPECT_EQ(stageAgainstGolden("placement_offscreen_stretch.png"), 0);
}

TEST_F(PlayerPlacement, OffscreenCropAndCentreCutsALargerMovieToTheSprite) {
  openWith({Crop, Center}, Rect{20, 10, 100, 110});
  ASSERT_EQ(player.DrawPlayer(DrawContext{}, 0, kResolvedColours), 0);
  // Centring 160 x 120 on a 100 x 80 sprite cuts 30 columns and 20 rows from each side, giving
  // source {20, 30, 100, 130}. The offsets match: the sprite's left 10 minus 30 gives -20, and its
  // top 20 minus 20 gives 0.
  EXPECT_EQ(player.offsetH(), -20);
  EXPECT_EQ(player.offsetV(), 0);
  ASSERT_EQ(destination.draws.size(), 1u);
  EXPECT_EQ(destination.draws[0].source, (Rect{20, 30, 100, 130}));
  EXPECT_EQ(destination.draws[0].dest, (Rect{20, 10, 100, 110}));
  EXPECT_EQ(stageAgainstGolden("placement_offscreen_crop_centre.png"), 0);
}

TEST_F(PlayerPlacement, DirectToStageShowsTheMovieInsideTheMaskOrOutsideItInverted) {
  // A cross in sprite coordinates.
  auto cross =
      std::make_shared<qt::Region>(qt::Region(Rect{35, 0, 65, 200}) | qt::Region(Rect{0, 80, 100, 120}));
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted);
    // The stage is cleared each pass, so the second golden image shows only the inverted draw.
    std::fill(stage.pixels.bytes.begin(), stage.pixels.bytes.end(), 0);
    MoviePlayer direct(&owner, {nullptr, &destination, nullptr});
    direct.SetPlayerFlag(DirectToStage, true);
    direct.SetPlayerFlag(InvertMask, inverted);
    direct.SetMask(cross);
    direct.SetDrawWindow(Stage::kWindow);
    direct.SetSpriteRect(Rect{20, 10, 120, 210});
    ASSERT_EQ(direct.OpenPlayer(), 0);
    direct.SetPlayerActive(true);
    // A direct player draws onto the stage from TaskPlayer, with no DrawPlayer call.
    direct.TaskPlayer();
    EXPECT_EQ(
        stageAgainstGolden(inverted ? "placement_direct_inverted_mask.png" : "placement_direct_mask.png"), 0);
    // Clicks follow what shows: (70, 100) is on the cross, (30, 30) in the sprite but off it.
    EXPECT_EQ(direct.HitTestPlayer(70, 100), !inverted);
    EXPECT_EQ(direct.HitTestPlayer(30, 30), inverted);
    // A point outside the sprite never hits, even with the mask inverted.
    EXPECT_FALSE(direct.HitTestPlayer(5, 5));  // outside the sprite
  }
}

TEST_F(PlayerPlacement, DirectToStageClipsMovieAndControllerToTheirRectangles) {
  Rect clip{30, 20, 150, 180}, controllerRect{120, 10, 136, 210};
  player.SetClipRect(&clip);
  player.SetControllerRect(&controllerRect);
  openWith({DirectToStage, ControllerVisible}, Rect{20, 10, 120, 210});
  player.TaskPlayer();
  // The controller takes the rectangle it was given.
  EXPECT_EQ(player.controller()->bounds(), controllerRect);
  EXPECT_EQ(stageAgainstGolden("placement_direct_clip_controller.png"), 0);
}

TEST_F(PlayerPlacement, RotationIsIgnoredForVrMovies) {
  testing::FakeVr vr;
  for (const VrBinding* binding : {static_cast<const VrBinding*>(nullptr), &vr.binding}) {
    MoviePlayer rotated(&owner, {nullptr, &destination, binding});
    rotated.SetTransform(90.0, 0, 0, 1.0, 1.0);
    ASSERT_EQ(rotated.OpenPlayer(), 0);
    rotated.SetPlayerActive(true);
    rotated.ApplyPlayerChanges();
    Rect box = rotated.centredBox();
    // Without VR, the 90-degree turn makes the box 120 wide and 160 tall. A VR movie keeps 160 x
    // 120.
    EXPECT_EQ(qt::rectWidth(box), binding ? 160 : 120);
    EXPECT_EQ(qt::rectHeight(box), binding ? 120 : 160);
  }
}

TEST_F(PlayerPlacement, InkEightReachesTheDestinationAsCopyAndPaletteColoursAreResolved) {
  openWith({}, Rect{0, 0, 120, 160});
  const uint8_t colours[8] = {7, 0, 0, 0, 1, 2, 3, 1};  // foreground: palette index 7
  ASSERT_EQ(player.DrawPlayer(DrawContext{}, 8, colours), 0);
  ASSERT_EQ(player.DrawPlayer(DrawContext{}, 36, colours), 0);
  ASSERT_EQ(destination.draws.size(), 2u);
  // Ink 8 reaches the destination as 0, and other inks such as 36 pass unchanged.
  EXPECT_EQ(destination.draws[0].ink, 0);
  EXPECT_EQ(destination.draws[1].ink, 36);
  // Foreground index 7, whose fourth byte is 0, is resolved through resolveColour to 7, 7, 7 and
  // its fourth byte set to 1. The background, already ending in 1, passes unchanged.
  EXPECT_EQ(destination.draws[0].colours, (std::vector<uint8_t>{7, 7, 7, 1, 1, 2, 3, 1}));
}

TEST_F(PlayerPlacement, DrawingWithoutASurfaceIsNotReady) {
  player.SetSpriteRect(Rect{0, 0, 50, 50});
  ASSERT_EQ(player.OpenPlayer(), 0);
  player.SetPlayerActive(true);  // no draw target: no surface yet
  // Without SetDrawTarget no surface exists, so drawing answers kResultNotReady and SurfaceDirty
  // stays raised.
  EXPECT_EQ(player.DrawPlayer(DrawContext{}, 0, kResolvedColours), kResultNotReady);
  EXPECT_TRUE(player.HasFlag(SurfaceDirty));
}

}  // namespace
}  // namespace cinebox
