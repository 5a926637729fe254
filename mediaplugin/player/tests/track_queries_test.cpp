// Track queries through a TrackRef: kinds, start and stop, interesting times and text.
#include <gtest/gtest.h>

#include "player/tests/player_fakes.h"
#include "player/track_ref.h"

namespace cinebox {
namespace {

using testing::FakeOwner;

TEST(TrackQueries, KindsAndBounds) {
  FakeOwner owner("cues_offset.mov");
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  EXPECT_EQ(TrackRef(player, 0).track(), nullptr);
  EXPECT_EQ(TrackRef(player, 2).GetTrackMediaType(), 0u);
  TrackRef text(player, 1);
  EXPECT_EQ(text.GetTrackMediaType(), qt::kTextMedia);
  EXPECT_EQ(text.GetTrackStartTicks(), 60);
  EXPECT_EQ(text.GetTrackStopTicks(), 300);
}

TEST(TrackQueries, TextAtAndBetweenSamples) {
  FakeOwner owner("text_lengths.mov");  // samples at 0, 600, 1200 (scale 600)
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  TrackRef text(player, 1);
  // clang-format off
  const struct { qt::TimeValue time; const char* text; } rows[] = {
    {   0, ""},       // negative length word: empty text
    { 700, "cut"},    // a length past the sample's end: the bytes there are
    {1200, "Third"},  // at a sample's start, that sample
    {1500, "Third"},  // between samples, the earlier one
  };
  // clang-format on
  for (auto row : rows) {
    player.movie()->setTime(row.time);
    auto shown = text.GetTrackText();
    ASSERT_TRUE(shown) << row.time;
    EXPECT_EQ(*shown, row.text) << row.time;
  }
  EXPECT_FALSE(TrackRef(player, 2).GetTrackText());
}

TEST(TrackQueries, KeySearchesInTicks) {
  FakeOwner owner("keys.mov");  // key frames at samples 5, 15, 25 of 20 units at 600
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  TrackRef video(player, 1);
  int32_t duration = -1;
  EXPECT_EQ(video.FindTrackTime(player.TicksToMovieTime(12), qt::kNextTimeSyncSample, 1, &duration), 30);
  EXPECT_EQ(duration, 2);
  EXPECT_EQ(video.FindTrackTime(player.TicksToMovieTime(20), qt::kNextTimeSyncSample, -1), 10);
  EXPECT_EQ(video.FindTrackTime(player.TicksToMovieTime(9), qt::kNextTimeSyncSample, -1),
            0);  // before the first key
  EXPECT_EQ(video.FindTrackTime(player.TicksToMovieTime(3), qt::kNextTimeMediaSample, 1), 4);
}

}  // namespace
}  // namespace cinebox
