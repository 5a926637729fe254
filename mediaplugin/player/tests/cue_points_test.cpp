// Cue points read from the test movies, and the counting rules over a list.
#include <gtest/gtest.h>

#include "player/tests/player_fakes.h"
#include "player/track_ref.h"

namespace cinebox {
namespace {

using testing::FakeOwner;

std::string describe(const CuePointList* list) {
  if (!list) return "none";
  std::string text;
  for (uint32_t i = 0; i < list->count(); ++i)
    text += (i ? ", " : "") + std::to_string(list->at(i).time) + " " + list->at(i).name;
  return text;
}

TEST(CuePoints, TableOfCueMovies) {
  struct Row {
    const char* file;
    const char* expected;
  };
  // clang-format off
  const Row rows[] = {
    {"cues.mov",             "0 Start, 1000 Chorus One, 2500 End"},  // 0xCA read as a space
    {"cues_two.mov",         "0 High1, 1000 High2, 2500 High3"},     // the higher track wins
    {"cues_prefix.mov",      "0 P1, 1000 P2, 2500 P3"},              // a leading part of the name
    {"cues_longer.mov",      "none"},                                // a longer name does not match
    {"cues_nontext.mov",     "0 Text1, 1000 Text2, 2500 Text3"},     // the non-text track is skipped
    {"chapters.mov",         "0 Chapter 1, 1000 Chapter 2, 2500 Chapter 3"},
    {"cues_text_format.mov", "0 Whole, 1000 Sample, 2500 Text"},     // 'teXt': the whole sample
    {"cues_offset.mov",      "1000 O1, 2000 O2, 3500 O3"},           // offset 600 at 600 adds 1000 ms
    {"cues_big.mov",         "none"},                                // a sample over 32 bytes: no list
    {"bars.mov",             "none"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    FakeOwner owner(row.file);
    MoviePlayer player(&owner, {});
    ASSERT_EQ(player.OpenPlayer(), 0);
    EXPECT_EQ(describe(LoadCuePoints(player).get()), row.expected);
  }
}

TEST(CuePoints, ChapterTrackIsReportedAsSuch) {
  FakeOwner owner("chapters.mov");
  MoviePlayer player(&owner, {});
  player.OpenPlayer();
  CuePointTrack found = FindCuePointTrack(player);
  EXPECT_TRUE(found.chapter);
  EXPECT_EQ(found.track, player.movie()->track(2));
}

TEST(CuePoints, CountingIsStrictlyBeforeAndNamesMatchExactly) {
  CuePointList list({{0, "a", true}, {1000, "Go", true}, {2500, "go", true}});
  // clang-format off
  const struct { uint32_t time; uint32_t count; } rows[] = {{0, 0}, {1000, 1}, {1001, 2}, {5000, 3}};
  // clang-format on
  for (auto row : rows) EXPECT_EQ(list.countBefore(row.time), row.count) << row.time;
  EXPECT_EQ(list.isBefore(1000, 1), 0);
  EXPECT_EQ(list.isBefore(1001, 1), 1);
  EXPECT_EQ(list.countNamedBefore(5000, "Go"), 1u);
  EXPECT_EQ(list.countNamedBefore(1000, "Go"), 0u);
  CuePointList unnamed({{0, "", false}});
  EXPECT_EQ(unnamed.countNamedBefore(10, ""), 0u);  // an entry never read is not a name
}

TEST(CuePoints, InfoRecordCutsTheNameTo31Bytes) {
  CuePointInfo info = copyCuePointInfo({1234, std::string(40, 'n'), true});
  EXPECT_EQ(info.time, 1234);
  EXPECT_EQ(std::string(info.name), std::string(31, 'n'));
}

}  // namespace
}  // namespace cinebox
