// Facts of the test movies as the movie calls report them.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "movie_test_support.h"

namespace qt {
namespace {

using testing::openTestMovie;

// Joins each track's media type as four-character text, tracks numbered from 1, commas only
// between entries, so bars.mov gives "vide,soun" and a movie with no tracks gives an empty string.
std::string typesOf(Movie& movie) {
  std::string types;
  for (int n = 1; n <= movie.trackCount(); ++n)
    types += (n > 1 ? "," : "") + fourCCText(movie.track(n)->mediaType());
  return types;
}

// Lists each track's media sample count in the same order and format as typesOf, so bars.mov gives
// "90,66150".
std::string sampleCountsOf(Movie& movie) {
  std::string counts;
  for (int n = 1; n <= movie.trackCount(); ++n)
    counts += (n > 1 ? "," : "") + std::to_string(movie.track(n)->media().sampleCount());
  return counts;
}

// Each row is checked through the movie calls alone; durations are in the movie's own scale, so
// mpeg1.mpg's 1200 at scale 600 is two seconds.
TEST(QtMovieFacts, TableOfTestMovies) {
  struct Row {
    const char* file;
    TimeScale scale;
    TimeValue duration;
    int tracks;
    const char* types;
    const char* sampleCounts;
  };
  // clang-format off
  const Row rows[] = {
    {"bars.mov",         1000, 3000, 2, "vide,soun", "90,66150"},
    {"qtrle.mov",        1000, 1934, 1, "vide",      "30"},
    {"cues.mov",          600, 2400, 2, "text,tmcd", "3,1"},
    {"chapters.mov",      600, 2400, 2, "vide,text", "90,3"},
    {"cues_offset.mov",   600, 3000, 1, "text",      "3"},
    {"mpeg1.mpg",         600, 1200, 1, "MPEG",      "50"},
    {"mpeg1_sound.mpg",   600, 1819, 2, "MPEG,soun", "75,115"},
    {"fragmented.mp4",   1000, 3066, 2, "vide,soun", "90,131"},
    {"fragmented_moov.mp4", 1000, 3066, 2, "vide,soun", "90,131"},
    {"clip.avi",          600, 1200, 1, "vide",      "20"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    auto movie = openTestMovie(row.file);
    // An ASSERT inside the loop leaves the whole test, so a file that fails to open skips every
    // later row; the error code is printed with the failure.
    ASSERT_TRUE(movie) << moviesError();
    EXPECT_EQ(movie->timeScale(), row.scale);
    EXPECT_EQ(movie->duration(), row.duration);
    EXPECT_EQ(movie->trackCount(), row.tracks);
    EXPECT_EQ(typesOf(*movie), row.types);
    EXPECT_EQ(sampleCountsOf(*movie), row.sampleCounts);
  }
}

// Sample n starts at 20n, so 0-based sync samples 5, 15 and 25 start at 100, 300 and 500, and the
// last sample starts at 580 in a 600-unit media.
TEST(QtMovieFacts, NextInterestingTimes) {
  auto movie = openTestMovie("keys.mov");  // 30 stills of 20 units; sync samples 5, 15, 25
  ASSERT_TRUE(movie);
  Track& track = *movie->track(1);
  struct Row {
    int flags;
    TimeValue from;
    Fixed rate;
    TimeValue expected;
  };
  // clang-format off
  const Row rows[] = {
    {kNextTimeMediaSample,                    0,  kFixed1,  20},
    {kNextTimeMediaSample,                   25,  kFixed1,  40},
    {kNextTimeMediaSample | kNextTimeEdgeOK,  40,  kFixed1,  40},
    {kNextTimeMediaSample,                   40, -kFixed1,  20},
    {kNextTimeMediaSample | kNextTimeEdgeOK,  40, -kFixed1,  40},
    {kNextTimeMediaSample | kNextTimeEdgeOK,  45, -kFixed1,  40},
    {kNextTimeSyncSample,                     0,  kFixed1, 100},
    {kNextTimeSyncSample,                   100,  kFixed1, 300},
    {kNextTimeSyncSample,                   250, -kFixed1, 100},
    {kNextTimeSyncSample,                    90, -kFixed1,  -1},
    {kNextTimeMediaSample,                  580,  kFixed1,  -1},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.flags) + " from " + std::to_string(row.from));
    TimeValue duration = 0;
    // Forward from 0 the next start is 20, never 0 itself; kNextTimeEdgeOK lets a start the search
    // is already on count, so 40 gives 40; backward from 90 no sync sample lies before, giving -1.
    EXPECT_EQ(track.nextInterestingTime(row.flags, row.from, row.rate, &duration), row.expected);
    if (row.expected >= 0) {
      // Every found sample here is one still, so its duration is always 20.
      EXPECT_EQ(duration, 20);
    }
  }
}

// The track begins 600 units into the movie: track times before that map to -1, and 1300 maps to
// 1300 - 600 = 700.
TEST(QtMovieFacts, TrackOffsetAndMediaTime) {
  auto movie = openTestMovie("cues_offset.mov");
  ASSERT_TRUE(movie);
  Track& track = *movie->track(1);
  EXPECT_EQ(track.offset(), 600);
  EXPECT_EQ(track.duration(), 2400);
  EXPECT_EQ(track.trackTimeToMediaTime(300), -1);
  EXPECT_EQ(track.trackTimeToMediaTime(600), 0);
  EXPECT_EQ(track.trackTimeToMediaTime(1300), 700);
  // Searching from track time 0 finds the first sample at the offset, 600.
  EXPECT_EQ(track.nextInterestingTime(kNextTimeMediaSample | kNextTimeEdgeOK, 0, kFixed1, nullptr), 600);
}

TEST(QtMovieFacts, SampleBytesAndLimits) {
  auto movie = openTestMovie("cues.mov");
  ASSERT_TRUE(movie);
  Media& media = movie->track(1)->media();
  std::vector<uint8_t> bytes;
  TimeValue time = -1, duration = -1;
  OSType format = 0;
  // Time 700 falls inside the sample that starts at 600 and lasts 900, and the whole sample comes
  // back; a size limit of 0 reads it all.
  ASSERT_EQ(media.getSample(700, 0, bytes, &time, &duration, &format), kNoErr);
  // A two-byte length of 10 followed by ten text bytes; the explicit length 12 keeps the leading
  // zero byte that the plain C-string constructor would stop at.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\0\x0a"
                                                                 "Chorus\xCAOne",
                                                                 12));
  EXPECT_EQ(time, 600);
  EXPECT_EQ(duration, 900);
  EXPECT_EQ(format, fourCharCode("text"));
  // A limit of 8 is below the 12-byte sample, so the call fails and the same code is left in
  // moviesError.
  EXPECT_EQ(media.getSample(700, 8, bytes, nullptr, nullptr, nullptr), kMaxSizeToGrowTooSmall);
  EXPECT_EQ(moviesError(), kMaxSizeToGrowTooSmall);
  // 5000 lies past the media's 2400 units, so no sample is found.
  EXPECT_EQ(media.getSample(5000, 0, bytes, nullptr, nullptr, nullptr), kInvalidTime);
  EXPECT_EQ(media.timeScale(), 600);
  EXPECT_EQ(media.duration(), 2400);
}

TEST(QtMovieFacts, UserDataItems) {
  auto movie = openTestMovie("ctyp_none.mov");
  ASSERT_TRUE(movie);
  // Items are found by type and a 1-based index; the second ctyp lookup shows there is only one.
  auto* item = movie->userData().find(fourCharCode("ctyp"), 1);
  ASSERT_TRUE(item);
  EXPECT_EQ(std::string(item->begin(), item->end()), "none");
  EXPECT_FALSE(movie->userData().find(fourCharCode("ctyp"), 2));
  auto cues = openTestMovie("cues.mov");
  auto* name = cues->track(1)->userData().find(0xA9544344, 1);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->front(), 24);
  auto chapters = openTestMovie("chapters.mov");
  // Track 1's first chapter track is track 2; asking for a second gives null.
  EXPECT_EQ(chapters->track(1)->chapterTrack(1), chapters->track(2));
  EXPECT_EQ(chapters->track(1)->chapterTrack(2), nullptr);
}

// The .mp4 that libavformat wrote: our reading agrees with libavformat's own report.
TEST(QtMovieFacts, Mp4AgreesWithLibavformat) {
  auto movie = openTestMovie("h264.mp4");
  ASSERT_TRUE(movie);
  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, testing::mediaPath("h264.mp4").c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  // Equal counts let stream i be paired with track i + 1.
  ASSERT_EQ(int(format->nb_streams), movie->trackCount());
  EXPECT_EQ(typesOf(*movie), "vide,soun");
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    Track& track = *movie->track(int(i + 1));
    SCOPED_TRACE(i);
    EXPECT_EQ(uint32_t(stream->id), track.id());
    EXPECT_EQ(track.media().timeScale(), stream->time_base.den);
    EXPECT_EQ(track.media().sampleCount(), stream->nb_frames);
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      // The expected box puts the stream's height before its width.
      EXPECT_EQ(movie->naturalBox(),
                (Rect{0, 0, int16_t(stream->codecpar->height), int16_t(stream->codecpar->width)}));
    }
  }
  // Both durations are turned into seconds, libavformat's from AV_TIME_BASE units, and may differ
  // by up to 0.05 seconds.
  EXPECT_NEAR(double(movie->duration()) / movie->timeScale(), double(format->duration) / AV_TIME_BASE, 0.05);
  avformat_close_input(&format);
}

TEST(QtMovieFacts, BadFilesFailToOpenWithACode) {
  // A missing file gives no movie and leaves kFileNotFound in moviesError.
  EXPECT_FALSE(Movie::openFile(testing::mediaPath("missing.mov")));
  EXPECT_EQ(moviesError(), kFileNotFound);
}

}  // namespace
}  // namespace qt
