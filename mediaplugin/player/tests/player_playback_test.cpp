// Playback: pending rates, tempo, the frame-rate rule, loop bounds and cue catch-up.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "player/tests/player_fakes.h"
#include "quicktime/movie_scrap.h"

namespace cinebox {
namespace {

using testing::FakeOwner;

class PlayerPlayback : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = core::setClock(&clock_); }
  void TearDown() override { core::setClock(previous_); }
  core::FakeClock clock_;
  core::Clock* previous_ = nullptr;
};

TEST_F(PlayerPlayback, PendingRateIsAppliedOnceAfterActivation) {
  FakeOwner owner;
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  player.ApplyPlayerChanges();  // RatePending set by opening is cleared only once active
  player.SetPlayerRate(1.0);
  EXPECT_EQ(player.movie()->rate(), 0);
  int rateSteps = 0;
  player.setStepObserver([&](PlayerStep step) { rateSteps += step == PlayerStep::Rate; });
  player.SetPlayerActive(true);
  player.ApplyPlayerChanges();
  player.ApplyPlayerChanges();
  EXPECT_EQ(rateSteps, 1);
  EXPECT_EQ(player.movie()->rate(), qt::kFixed1);
}

TEST_F(PlayerPlayback, TempoScalesWhatTheControllerGetsNotTheReportedRate) {
  FakeOwner owner;
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  player.SetPlayerActive(true);
  player.SetTempoScale(2.0);
  player.SetPlayerRate(1.0);
  EXPECT_EQ(player.movie()->rate(), 2 * qt::kFixed1);
  EXPECT_EQ(player.GetPlayerRate(), qt::kFixed1);
  // A rate asked of the controller from outside goes through the player and its tempo.
  player.controller()->doAction(qt::kActionPlay, reinterpret_cast<void*>(intptr_t(qt::kFixed1 / 2)));
  EXPECT_EQ(player.movie()->rate(), qt::kFixed1);
  EXPECT_EQ(player.GetPlayerRate(), qt::kFixed1 / 2);
}

TEST_F(PlayerPlayback, PlayMovieAsksForTheFrameRateFromTimeZero) {
  FakeOwner owner("keys.mov");  // first frame 20 units at 600
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  player.SetPlayerActive(true);
  player.GoToTicks(30);
  player.SetPlayerFrameRate(15);
  player.PlayMovie();
  EXPECT_NEAR(qt::fix2X(player.GetPlayerRate()), 15.0 * 20 / 600, 1e-4);
  EXPECT_EQ(player.movie()->time(), 0);
  // The fixed-point divide saturates: a zero first-frame duration asks for rate 0, a zero time
  // scale for the largest rate.
  EXPECT_EQ(qt::fixDiv(0, qt::fixDiv(600, 15)), 0);
  EXPECT_EQ(qt::fixDiv(20 << 16, qt::fixDiv(0, 15)), 0x7FFFFFFF);
}

TEST_F(PlayerPlayback, LoopBoundsArmOnlyWhenTheyMakeSense) {
  FakeOwner owner;  // 3 s = 180 ticks
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  player.SetPlayerActive(true);
  // clang-format off
  const struct { int32_t start, stop; bool armed; } rows[] = {
    { 0,  120, true},
    {30,  180, true},
    { 0,  181, false},  // beyond the end
    {-1,  120, false},  // negative start
    {60,   60, false},  // stop not after start
    { 0,   -5, false},  // a negative stop is huge unsigned
  };
  // clang-format on
  for (auto row : rows) {
    player.SetLoopBounds(row.start, row.stop);
    EXPECT_EQ(player.IsStopCallbackArmed(), row.armed) << row.start << ".." << row.stop;
  }
}

TEST_F(PlayerPlayback, CueCatchUpQueuesForwardAndWalksBackAtRateZero) {
  FakeOwner owner("cues.mov");  // cues at 0, 1000, 2500 ms
  MoviePlayer player(&owner, {});
  player.SetPlayerFlag(OwnCueList, true);
  player.OpenPlayer();
  player.SetPlayerActive(true);
  player.SetPlayerRate(1.0);
  clock_.advance(std::chrono::milliseconds(1100));
  player.movie()->task();
  EXPECT_EQ(testing::takeQueued(player), (std::vector<std::pair<int, int32_t>>{{7, 0}, {7, 1}}));
  EXPECT_EQ(player.lastCue(), 1);
  player.SetPlayerRate(0.0);
  player.GoToTicks(0);  // stopped and back at the start, before the time base is serviced
  player.SetPlayerRate(0.0);
  EXPECT_EQ(testing::takeQueued(player), (std::vector<std::pair<int, int32_t>>{{7, 1}, {7, 0}}));
  EXPECT_EQ(player.nextCue(), 0);
}

// Cut and copy go to the movie scrap and paste takes from it, only while editing is on.
TEST_F(PlayerPlayback, EditsGoThroughTheMovieScrap) {
  FakeOwner owner;
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  qt::Movie& movie = *player.movie();
  const qt::TimeValue whole = movie.duration(), part = movie.timeScale();
  movie.setSelection(0, part);
  player.CutSelection();
  EXPECT_EQ(movie.duration(), whole);  // editing is off
  player.SetEditingEnabled(true);
  player.CutSelection();
  EXPECT_EQ(movie.duration(), whole - part);
  EXPECT_EQ(qt::newMovieFromScrap(0)->duration(), part);
  movie.setSelection(movie.duration(), 0);
  player.PasteClipboard();
  EXPECT_EQ(movie.duration(), whole);
  movie.setSelection(0, part / 2);
  player.CopySelection();
  EXPECT_EQ(movie.duration(), whole);
  EXPECT_EQ(qt::newMovieFromScrap(0)->duration(), part / 2);
}

TEST_F(PlayerPlayback, PositivePreloadRamPreloadsNothing) {
  for (int32_t preloadRam : {0, 4096}) {
    FakeOwner owner;
    owner.preloadRamValue = preloadRam;
    MoviePlayer player(&owner, {});
    player.OpenPlayer();
    EXPECT_EQ(player.PreloadMovie(), 0);
    EXPECT_EQ(owner.preloadAsked, 1);
    EXPECT_EQ(player.movie()->description().packetData != nullptr, preloadRam <= 0) << preloadRam;
  }
  MoviePlayer closed(nullptr, {});
  EXPECT_EQ(closed.PreloadMovie(), kResultNoMemory);
  EXPECT_EQ(closed.GetPercentStreamed(), 100);
}

}  // namespace
}  // namespace cinebox
