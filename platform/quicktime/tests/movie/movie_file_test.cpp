// Movie files by reference number: permissions, creating, reading and writing the resource back.
#include "quicktime/movie_file.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "movie_test_support.h"

namespace qt {
namespace {

TEST(QtMovieFile, OpeningChecksTheFileAndThePermission) {
  int16_t ref = 0;
  EXPECT_EQ(openMovieFile(testmain::scratch("missing.mov"), &ref, kReadPermission), kFileNotFound);
  EXPECT_EQ(openMovieFile(testing::mediaPath("bars.mov"), &ref, 2), kParamErr);
  ASSERT_EQ(openMovieFile(testing::mediaPath("bars.mov"), &ref, kReadPermission), kNoErr);
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(newMovieFromFile(&movie, ref), kNoErr);
  EXPECT_GT(movie->duration(), 0);
  EXPECT_EQ(updateMovieResource(*movie, ref), kPermissionErr);  // opened for reading only
  EXPECT_EQ(closeMovieFile(ref), kNoErr);
  EXPECT_EQ(closeMovieFile(ref), kBadFileRefErr);
  EXPECT_EQ(newMovieFromFile(&movie, ref), kBadFileRefErr);
}

TEST(QtMovieFile, CreatingWritesAnEmptyMovieThatOpens) {
  const auto path = testmain::scratch("made.mov");
  int16_t ref = 0;
  std::unique_ptr<Movie> made;
  ASSERT_EQ(createMovieFile(path, &ref, &made), kNoErr);
  EXPECT_EQ(made->trackCount(), 0);
  EXPECT_EQ(updateMovieResource(*made, ref), kNoErr);
  EXPECT_EQ(closeMovieFile(ref), kNoErr);
  auto reopened = Movie::openFile(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->duration(), 0);
}

TEST(QtMovieFile, AnEditWrittenBackThroughTheReferenceIsThereOnReopening) {
  const auto path = testmain::scratch("edited.mov");
  std::filesystem::copy_file(testing::mediaPath("bars.mov"), path);
  int16_t ref = 0;
  ASSERT_EQ(openMovieFile(path, &ref, kReadWritePermission), kNoErr);
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(newMovieFromFile(&movie, ref), kNoErr);
  const TimeValue before = movie->duration();
  movie->setSelection(0, movie->timeScale());
  ASSERT_TRUE(movie->cutSelection());
  ASSERT_EQ(updateMovieResource(*movie, ref), kNoErr);
  ASSERT_EQ(closeMovieFile(ref), kNoErr);
  auto reopened = Movie::openFile(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->duration(), before - movie->timeScale());
}

// The process's resident and peak resident memory in kB, as /proc/self/status gives them.
std::pair<long, long> residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long now = 0, peak = 0;
  while (status >> key) {
    if (key == "VmRSS:") status >> now;
    if (key == "VmHWM:") status >> peak;
    status.ignore(256, '\n');
  }
  return {now, peak};
}

// The picture `movie` shows at `time`.
QImage pictureAt(Movie& movie, TimeValue time) {
  const Rect box = movie.box();
  testing::PixelBuffer pixels(rectWidth(box), rectHeight(box));
  movie.setTarget(pixels.target());
  movie.setTime(time);
  EXPECT_TRUE(movie.draw()) << time;
  return pixels.image();
}

// Saving an edited movie copies its file a piece at a time: a movie with 64 MB before its movie
// resource is saved without holding them in memory, and keeps them byte for byte.
TEST(QtMovieFile, SavingStreamsTheMedia) {
  const auto path = testmain::scratch("large.mov");
  std::filesystem::copy_file(testing::mediaPath("bars.mov"), path);
  auto bars = Movie::openFile(path);
  ASSERT_TRUE(bars);
  const uint64_t moovOffset = bars->description().moovOffset;
  bars.reset();
  // A 'free' atom of 64 MB between the media and the movie resource (which then comes last).
  constexpr uint32_t kFreeBytes = 64u << 20;
  auto bytes = testmain::fileBytes(path);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(moovOffset));
    const char header[8] = {char(kFreeBytes >> 24), char(kFreeBytes >> 16 & 0xFF), 0, 0, 'f', 'r', 'e', 'e'};
    out.write(header, 8);
    const std::vector<char> zeros(1 << 20);
    for (uint32_t written = 8; written < kFreeBytes; written += uint32_t(zeros.size()))
      out.write(zeros.data(), std::streamsize(std::min<size_t>(zeros.size(), kFreeBytes - written)));
    out.write(reinterpret_cast<const char*>(bytes.data() + moovOffset),
              std::streamsize(bytes.size() - moovOffset));
  }
  bytes.clear();
  bytes.shrink_to_fit();
  int16_t ref = 0;
  ASSERT_EQ(openMovieFile(path, &ref, kReadWritePermission), kNoErr);
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(newMovieFromFile(&movie, ref), kNoErr);
  movie->setSelection(0, movie->timeScale());
  ASSERT_TRUE(movie->cutSelection());
  // From here on the peak counts again.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = residentKilobytes().first;
  ASSERT_EQ(updateMovieResource(*movie, ref), kNoErr);
  EXPECT_LT(residentKilobytes().second - before, 16 * 1024) << "kB more at the peak of the save";
  ASSERT_EQ(closeMovieFile(ref), kNoErr);
  auto reopened = Movie::openFile(path.string());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->duration(), movie->duration());
  EXPECT_EQ(pictureAt(*reopened, 600), pictureAt(*movie, 600));
}

// Saved again and again, a movie's file keeps one movie resource's worth of room, not one per save,
// whether its resource was the file's last atom or another atom followed it.
TEST(QtMovieFile, SavingAgainAndAgainDoesNotGrowTheFile) {
  for (const bool followed : {false, true}) {
    SCOPED_TRACE(followed ? "an atom after the movie resource" : "the movie resource last");
    const auto path = testmain::scratch(followed ? "resaved-followed.mov" : "resaved.mov");
    std::filesystem::copy_file(testing::mediaPath("bars.mov"), path);
    if (followed) std::ofstream(path, std::ios::app | std::ios::binary).write("\0\0\0\x0Cjunkjunk", 12);
    const uintmax_t original = std::filesystem::file_size(path);
    int16_t ref = 0;
    ASSERT_EQ(openMovieFile(path, &ref, kReadWritePermission), kNoErr);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(newMovieFromFile(&movie, ref), kNoErr);
    for (int save = 0; save < 8; ++save) {
      // Every other save cuts a tenth of a second more, adding edits; the others change nothing.
      if (save % 2 == 0) {
        movie->setSelection(movie->timeScale() / 10 * (save + 1), movie->timeScale() / 10);
        ASSERT_TRUE(movie->cutSelection());
      }
      ASSERT_EQ(updateMovieResource(*movie, ref), kNoErr);
      EXPECT_LE(std::filesystem::file_size(path), original + movie->description().moovSize)
          << "save " << save;
    }
    ASSERT_EQ(closeMovieFile(ref), kNoErr);
    auto reopened = Movie::openFile(path);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->duration(), movie->duration());
    for (TimeValue time : {0, 600, 1200})  // the pictures' 2.6 seconds left
      EXPECT_EQ(pictureAt(*reopened, time), pictureAt(*movie, time)) << "at " << time;
  }
}

// libavformat would read "concat:clip.avi" as its concat protocol over clip.avi (which is not there).
TEST(QtMovieFile, NamesThatLookLikeProtocolsAreFileNames) {
  const auto folder = testmain::scratch("");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(testing::mediaPath("clip.avi"), folder / "concat:clip.avi");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto movie = Movie::openFile("concat:clip.avi");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->trackCount(), testing::openTestMovie("clip.avi")->trackCount());
}

}  // namespace
}  // namespace qt
