// Sizes and times a movie file declares are believed only as far as they hold: no memory is taken
// for bytes that are not there, long movies open whole, and times stop at the end of their range.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <limits>
#include <optional>

#include "../../src/movie/avformat_movie.h"
#include "../../tools/av_fixture_writer.h"
#include "../../tools/fixture_frames.h"
#include "../../tools/fixture_movie.h"
#include "lowered_copy_budget.h"
#include "movie_test_support.h"
#include "quicktime/movie_writer.h"
#include "quicktime/picture.h"
#include "scratch_files.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A movie with one text track of one short sample.
fs::path writeTextMovie(const std::string& name) {
  const fs::path path = testmain::scratch(name);
  fixture::Fixture movie;
  movie.addTrack(kTextMedia, fourCharCode("text"), {});
  movie.addSample(0, 600, {0, 5, 'h', 'e', 'l', 'l', 'o'});
  EXPECT_TRUE(movie.write(path));
  return path;
}

TEST(QtMovieSizes, ASampleLargerThanItsFileIsRefusedWithoutTakingItsSize) {
  const fs::path path = writeTextMovie("huge-sample.mov");
  {
    auto movie = Movie::openFile(path.string());
    ASSERT_TRUE(movie);
    movie->description().tracks[0].samples[0].size = 1u << 30;  // 1 GiB in a file of a few hundred bytes
    ASSERT_EQ(updateMovieResource(path.string(), movie->description()), kNoErr);
  }
  auto movie = Movie::openFile(path.string());
  ASSERT_TRUE(movie);
  const long before = peakKilobytes();
  std::vector<uint8_t> bytes;
  EXPECT_EQ(movie->track(1)->media().getSample(0, 0, bytes, nullptr, nullptr, nullptr), kDataNotOpenForRead);
  EXPECT_TRUE(bytes.empty());
  EXPECT_LT(peakKilobytes() - before, 256 * 1024) << "kilobytes taken for the refused sample";
}

// Sixteen tracks, each declaring `samples` one-byte samples in a file of a few kilobytes: tables
// of a few bytes each, which would take tens of bytes of memory a sample.
fs::path writeManyTrackMovie(const std::string& name, uint32_t samples) {
  const fs::path path = testmain::scratch(name);
  fixture::Fixture fixture;
  for (int track = 0; track < 16; ++track) {
    fixture.addTrack(kTextMedia, fourCharCode("text"), {});
    fixture.addSample(0, 600, {0, 1, 'x'});
  }
  EXPECT_TRUE(fixture.write(path));
  auto movie = Movie::openFile(path.string());
  EXPECT_TRUE(movie);
  if (!movie) return path;
  for (TrackDescription& track : movie->description().tracks) {
    track.samples.resize(1);
    track.samples[0].count = samples;
    track.samples[0].size = samples;
    track.samples[0].duration = samples;
    track.mediaDuration = samples;
  }
  EXPECT_EQ(updateMovieResource(path.string(), movie->description()), kNoErr);
  return path;
}

// Each track is well within the tables one movie may hold; together they are not, and the movie is
// refused before any table takes its memory.
TEST(QtMovieSizes, TablesThatTogetherPassTheBudgetAreRefusedBeforeTakingMemory) {
  struct Row {
    uint32_t samplesPerTrack;
    MovieError error;
  };
  const Row rows[] = {{1000, kNoErr}, {uint32_t(kMaxSampleEntriesPerMovie / 16 + 1), kMemFullErr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.samplesPerTrack);
    const fs::path path = writeManyTrackMovie("many-tracks.mov", row.samplesPerTrack);
    const long before = peakKilobytes();
    auto movie = Movie::openFile(path.string());
    EXPECT_EQ(moviesError(), row.error);
    EXPECT_EQ(movie ? movie->trackCount() : 0, row.error == kNoErr ? 16 : 0);
    EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes taken";
  }
}

// A picture track declaring a huge box or huge pictures takes no memory for their size: the
// decoder, the scaled picture and the poster stay within the picture limit (a 32767 x 32767 box in
// 32-bit pixels would be 4 GiB; a decoded 12000 x 12000 picture 430 MB).
TEST(QtMovieSizes, HugeDeclaredPicturesAreNotGivenTheirSize) {
  struct Row {
    const char* what;
    int pictureSide;  // what the sample description and each picture's own header say
    int boxWidth, boxHeight;
  };
  const Row rows[] = {
      {"a huge track box", 0, 32767, 32767},
      {"huge pictures", 12000, 160, 120},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path path = testmain::scratch("huge-pictures.mov");
    fixture::Fixture fixture;
    const int side = row.pictureSide;
    fixture::addPictureTrack(fixture, side ? side : 160, side ? side : 120, row.boxWidth, row.boxHeight);
    for (int frame = 0; frame < 3; ++frame) {
      std::vector<uint8_t> png = fixture::encodeStill("png", 160, 120, frame);
      for (int at : {16, 20})  // the width and height in the PNG header
        if (side)
          png[size_t(at)] = 0, png[size_t(at + 1)] = 0, png[size_t(at + 2)] = uint8_t(side >> 8),
          png[size_t(at + 3)] = uint8_t(side);
      fixture.addSample(frame * 200, 200, std::move(png));
    }
    ASSERT_TRUE(fixture.write(path));
    auto movie = Movie::openFile(path.string());
    ASSERT_TRUE(movie) << "error " << moviesError();
    const long before = peakKilobytes();
    testing::PixelBuffer pixels(64, 64);
    movie->setTarget(pixels.target());
    movie->setTime(250);
    EXPECT_FALSE(movie->draw());
    // A huge box has no poster; huge pictures in an ordinary box give a poster where none is drawn.
    PicHandle poster = getMoviePosterPict(*movie);
    const bool hugeBox = row.boxWidth > 160;
    EXPECT_EQ(poster == nullptr, hugeBox);
    if (hugeBox) {
      EXPECT_EQ(moviesError(), kMemFullErr);
    }
    killPicture(poster);
    EXPECT_LT(peakKilobytes() - before, 256 * 1024) << "kilobytes taken";
  }
}

// 200 seconds of 44.1 kHz sound store one sample per sound frame: 8.8 million of them.
TEST(QtMovieSizes, ALongUncompressedSoundMovieOpensWhole) {
  const fs::path path = testmain::scratch("long-sound.mov");
  ASSERT_TRUE(fixture::writeAvMovie(path.string(), "mov", {"png", 16, 16, 1, 200}, {"pcm_s16be", 44100}));
  auto movie = Movie::openFile(path.string());
  ASSERT_TRUE(movie) << "error " << moviesError();
  EXPECT_EQ(movie->duration() / movie->timeScale(), 200);
  Track* sound = movie->track(2);
  ASSERT_EQ(sound->mediaType(), kSoundMedia);
  EXPECT_EQ(sound->media().sampleCount(), 200 * 44100);
  // A sample late in the movie reads: the bytes at that time are there.
  std::vector<uint8_t> bytes;
  TimeValue sampleTime = -1;
  ASSERT_EQ(sound->media().getSample(190 * 44100 + 7, 0, bytes, &sampleTime, nullptr, nullptr), kNoErr);
  EXPECT_LE(sampleTime, 190 * 44100 + 7);
  EXPECT_FALSE(bytes.empty());

  // Saved again, its tables stay as compact as they were, and read back the same.
  const uint64_t header = movie->description().moovSize;
  ASSERT_EQ(updateMovieResource(path.string(), movie->description()), kNoErr);
  EXPECT_LE(movie->description().moovSize, header + 512);
  auto again = Movie::openFile(path.string());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->track(2)->media().sampleCount(), 200 * 44100);
  EXPECT_EQ(again->duration(), movie->duration());
}

// The number shown by the picture of `movie` at `time` (eight bits of it).
int frameNumberAt(Movie& movie, TimeValue time) {
  const Rect box = movie.box();
  testing::PixelBuffer pixels(rectWidth(box), rectHeight(box));
  movie.setTarget(pixels.target());
  movie.setTime(time);
  if (!movie.draw()) return -1;
  const QImage image = pixels.image();
  return fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4);
}

// AVI chunks are read where they lie in the file, so no budget for memory cuts a long AVI short.
// MPEG frames, which libavformat gathers from several packs, are copied into memory within a budget;
// past it they are read through libavformat again when needed, so the movie still opens whole.
TEST(QtMovieSizes, AviAndMpegMoviesOpenWhole) {
  struct Row {
    const char* name;
    const char* format;
    fixture::VideoSpec video;
    fixture::SoundSpec sound;
    bool copied;  // its frames are copies, not bytes of its file
  };
  // clang-format off
  const Row rows[] = {
    {"long.avi", "avi",  {"png",        160, 120, 10, 200, 10},          {"pcm_s16le"}, false},
    {"long.mpg", "mpeg", {"mpeg1video", 160, 120, 25, 500, 90000, 0, 0}, {nullptr},     true},
  };
  // clang-format on
  constexpr uint64_t kBudget = 64 << 10;  // well under the packets of 20 seconds
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = testmain::scratch(row.name);
    ASSERT_TRUE(fixture::writeAvMovie(path.string(), row.format, row.video, row.sound));
    ASSERT_GT(fs::file_size(path), kBudget);
    const int framesPerSecond = row.video.framesPerSecond;
    for (const bool lowered : {true, false}) {
      SCOPED_TRACE(lowered ? "copies past the budget" : "copies within it");
      std::optional<testing::LoweredCopyBudget> budget;
      if (lowered) budget.emplace(kBudget);
      auto movie = Movie::openFile(path.string());
      ASSERT_TRUE(movie) << "error " << moviesError();
      const TimeValue second = movie->timeScale();
      EXPECT_EQ(movie->duration() / second, 20);
      EXPECT_EQ(bool(movie->description().packetCopies), row.copied && !lowered);
      EXPECT_EQ(bool(movie->description().packetIndex), row.copied && lowered);
      // The last picture, then back to the middle and on: reads that jump both ways.
      for (int at : {20 * framesPerSecond - 1, 15 * framesPerSecond + 1, 18 * framesPerSecond + 2})
        EXPECT_EQ(frameNumberAt(*movie, (2 * at + 1) * second / (2 * framesPerSecond)), at % 256)
            << "frame " << at;
      if (!row.sound.encoder) continue;
      Track* sound = movie->track(2);
      ASSERT_TRUE(sound);
      EXPECT_EQ(sound->duration(), 20 * second);
      std::vector<uint8_t> bytes;
      EXPECT_EQ(sound->media().getSample(sound->media().duration() - 1, 0, bytes, nullptr, nullptr, nullptr),
                kNoErr);
      EXPECT_FALSE(bytes.empty());
    }
  }
}

// Edits whose durations together pass the 64-bit range: the movie ends at the range's end.
TEST(QtMovieSizes, TimesPastTheRangeStopAtItsEnd) {
  const fs::path path = writeTextMovie("long-edits.mov");
  constexpr TimeValue kLargest = std::numeric_limits<TimeValue>::max();
  {
    auto movie = Movie::openFile(path.string());
    ASSERT_TRUE(movie);
    movie->description().tracks[0].edits = {{kLargest - 100, -1, kFixed1}, {kLargest - 100, 0, kFixed1}};
    ASSERT_EQ(updateMovieResource(path.string(), movie->description()), kNoErr);
  }
  auto movie = Movie::openFile(path.string());
  ASSERT_TRUE(movie);
  Track* track = movie->track(1);
  EXPECT_EQ(track->offset(), kLargest - 100);
  EXPECT_EQ(movie->duration(), kLargest);
  EXPECT_EQ(track->trackTimeToMediaTime(kLargest - 50), 50);
  EXPECT_EQ(track->nextInterestingTime(kNextTimeMediaSample | kNextTimeEdgeOK, 0, kFixed1, nullptr),
            kLargest - 100);
}

}  // namespace
}  // namespace qt
