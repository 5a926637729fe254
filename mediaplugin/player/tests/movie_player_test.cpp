// The player record: flag cascade, opening, ordered changes, settings copies and lifecycle.
#include <gtest/gtest.h>

#include "player/tests/player_fakes.h"

namespace cinebox {
namespace {

using testing::FakeOwner;

TEST(MoviePlayer, FlagCascadeTable) {
  // clang-format off
  const struct { uint32_t bit; bool on; uint32_t raised; } rows[] = {
    {DirectToStage,     true,  PortDirty | GeometryDirty | ClipDirty | MatrixDirty | SurfaceDirty},
    {ControllerVisible, true,  ControllerVisibilityDirty | GeometryDirty},
    {Crop,              false, GeometryDirty | MatrixDirty | ClipDirty},
    {InvertMask,        true,  GeometryDirty | ClipDirty},
    {Center,            false, GeometryDirty | ClipDirty},
    {Video,             false, ClipDirty},
    {Preload,           true,  PreloadPending},
    {Sound,             true,  0},
  };
  // clang-format on
  for (auto row : rows) {
    // A fresh player for each row, so one row's raised bits never carry into the next.
    MoviePlayer player(nullptr, {});
    player.SetPlayerFlag(Video, false);
    // Base is read after Video is turned off, so whatever that call raised is already in it, and
    // each row checks only its own bit and raises. For example, turning Crop off must clear Crop
    // and add GeometryDirty, MatrixDirty and ClipDirty.
    uint32_t base = player.flags();
    player.SetPlayerFlag(row.bit, row.on);
    // Sound raises nothing, so its expected value is base with only the Sound bit changed.
    uint32_t expected = (row.on ? base | row.bit : base & ~row.bit) | row.raised;
    EXPECT_EQ(player.flags(), expected) << std::hex << row.bit;
  }
}

TEST(MoviePlayer, ApplyPlayerChangesRunsItsStepsInOrder) {
  FakeOwner owner;
  testing::FakeDestination destination;
  MoviePlayer player(&owner, {nullptr, &destination, nullptr});
  player.SetPlayerFlag(Preload, true);
  player.SetPlayerFlag(ControllerVisible, true);
  player.SetDrawTarget(DrawTarget{{2, 0, 1, 0, 0}});
  player.SetPlayerRate(1.0);
  ASSERT_EQ(player.OpenPlayer(), 0);
  std::vector<int> steps;
  player.setStepObserver([&](PlayerStep step) { steps.push_back(int(step)); });
  player.SetPlayerActive(true);
  player.ApplyPlayerChanges();
  // The observer sees all nine steps, once each, in order. Only one surface is created for the
  // draw target.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(destination.surfaceRects.size(), 1u);
}

TEST(MoviePlayer, ControllerTypeNoneGivesNoBar) {
  FakeOwner plain, none("ctyp_none.mov");
  MoviePlayer a(&plain, {}), b(&none, {});
  a.OpenPlayer();
  b.OpenPlayer();
  // A plain movie gets a 16-row bar. A movie whose controller type is none gets no bar.
  EXPECT_EQ(a.controllerBarHeight(), 16);
  EXPECT_EQ(b.controllerBarHeight(), 0);
}

TEST(MoviePlayer, MpegMoviesStayActiveWhenThePlayerIsDeactivated) {
  for (auto [file, staysActive] : {std::pair{"mpeg1.mpg", true}, {"bars.mov", false}}) {
    FakeOwner owner(file);
    MoviePlayer player(&owner, {});
    player.OpenPlayer();
    player.SetPlayerActive(true);
    player.SetPlayerActive(false);
    // Deactivating clears Active in every case, but an MPEG movie and its controller stay active.
    EXPECT_FALSE(player.HasFlag(Active));
    EXPECT_EQ(player.movie()->active(), staysActive) << file;
    EXPECT_EQ(player.controller()->active(), staysActive) << file;
  }
}

TEST(MoviePlayer, NeverOpenedPlayerTouchesNoMovie) {
  FakeOwner owner;
  { MoviePlayer player(&owner, {}); }
  // Destroying a player that was never opened makes no movie, tells its owner once through
  // forgetPlayer, and leaves the list of all players empty.
  EXPECT_EQ(owner.moviesMade, 0);
  ASSERT_EQ(owner.forgotten.size(), 1u);
  EXPECT_TRUE(MoviePlayer::AllPlayers().empty());
}

TEST(MoviePlayer, FlagSettingsAreCopiedOnlyTheFirstTime) {
  FakeOwner owner;
  owner.assetSettings.crop = true;
  owner.assetSettings.sound = false;
  MoviePlayer player(&owner, {});
  player.ResetPlayerFromAsset();
  EXPECT_TRUE(player.HasFlag(Crop));
  EXPECT_FALSE(player.HasFlag(Sound));
  EXPECT_TRUE(player.HasFlag(MediaReset));
  owner.assetSettings.crop = false;
  owner.assetSettings.sound = true;
  player.ResetPlayerFromAsset();
  // The second reset must not copy crop = false over the first copy, yet sound = true is copied
  // again.
  EXPECT_TRUE(player.HasFlag(Crop));   // first copy only
  EXPECT_TRUE(player.HasFlag(Sound));  // every copy
}

TEST(MoviePlayer, NoMovieMeansNotReady) {
  FakeOwner owner("");
  MoviePlayer player(&owner, {});
  // An empty file name makes newMovieInstance return null, so OpenPlayer answers kResultNotReady,
  // Open stays off, and the duration and ticks read 0.
  EXPECT_EQ(player.OpenPlayer(), kResultNotReady);
  EXPECT_FALSE(player.HasFlag(Open));
  EXPECT_EQ(player.GetPlayerDuration(), 0);
  EXPECT_EQ(player.GetTicks(), 0);
}

}  // namespace
}  // namespace cinebox
