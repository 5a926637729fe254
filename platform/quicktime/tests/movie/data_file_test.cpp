// Which files a movie reads: its own, and the data files its tracks name beside or below its
// folder; never a pipe, a device, or a file elsewhere on the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "../../tools/fixture_frames.h"
#include "../../tools/fixture_movie.h"
#include "local_http_server.h"
#include "movie_test_support.h"
#include "quicktime/data_reference.h"
#include "quicktime/memory.h"
#include "quicktime/movie_file.h"
#include "quicktime/movie_scrap.h"
#include "scratch_files.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

const std::string kSecret = "SECRET TEXT";

// A movie with one text track whose only sample is `text`.
void writeTextMovie(const fs::path& path, const std::string& text = kSecret) {
  fixture::Fixture movie;
  movie.addTrack(kTextMedia, fourCharCode("text"), {});
  movie.addSample(0, 600, std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(movie.write(path));
}

// A movie at `path` holding no samples: its text track reads them from the file `reference`
// names, at the places they have in a movie written by writeTextMovie.
void writeReferringMovie(const fs::path& path, const std::string& reference) {
  const fs::path model = testmain::scratch("model.mov");
  writeTextMovie(model);
  auto source = Movie::openFile(model.string());
  ASSERT_TRUE(source);
  MovieDescription description = source->description();
  description.tracks[0].dataFile = reference;
  ASSERT_EQ(writeReferenceMovie(path.string(), description), kNoErr);
}

// The text the movie's first track reads, or the error of the read.
std::string firstSampleOf(Movie& movie) {
  std::vector<uint8_t> bytes;
  const MovieError error = movie.track(1)->media().getSample(0, 0, bytes, nullptr, nullptr, nullptr);
  if (error != kNoErr) return "error " + std::to_string(error);
  return std::string(bytes.begin(), bytes.end());
}

// The movie's folder, with the text movie beside it and below it, and things that must never be
// read: the same movie outside the folder, a link that leads out, a pipe, a folder.
class QtMovieDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    writeTextMovie(folder / "beside.mov");
    fs::copy_file(folder / "beside.mov", folder / "sub" / "below.mov");
    fs::copy_file(folder / "beside.mov", outside / "outside.mov");
    fs::create_symlink(outside / "outside.mov", folder / "link-out.mov");
    fs::create_symlink(folder / "beside.mov", folder / "link-in.mov");
    ASSERT_EQ(::mkfifo((folder / "pipe.mov").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.mov");
  }
  const fs::path folder = testmain::scratch("movies");
  const fs::path outside = testmain::scratch("elsewhere");
};

TEST_F(QtMovieDataFile, ATrackReadsOnlyARegularFileBesideOrBelowItsMovie) {
  const std::string missing = "error " + std::to_string(kDataNotOpenForRead);
  struct Row {
    std::string reference;
    std::string read;
  };
  const Row rows[] = {
      {"beside.mov", kSecret},
      {"sub/below.mov", kSecret},
      {"sub/../beside.mov", kSecret},
      {(folder / "beside.mov").string(), kSecret},
      {"file://" + (folder / "sub/below.mov").string(), kSecret},
      {"link-in.mov", missing},  // no link is followed, not even one that stays inside
      {"../elsewhere/outside.mov", missing},
      {(outside / "outside.mov").string(), missing},
      {"file://" + (outside / "outside.mov").string(), missing},
      {"link-out.mov", missing},
      {"pipe.mov", missing},
      {"/dev/stdin", missing},
      {"folder.mov", missing},
      {"nothing.mov", missing},
      {"/etc/passwd", missing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reference);
    writeReferringMovie(folder / "refers.mov", row.reference);
    auto movie = Movie::openFile((folder / "refers.mov").string());
    ASSERT_TRUE(movie);
    EXPECT_EQ(firstSampleOf(*movie), row.read);
  }
}

// While the movie opens again and again, another process swaps its data file between a file of the
// folder, a link that leads out and a FIFO: the track reads the file of the folder or nothing, never
// a byte from outside, and no open waits on the FIFO.
TEST_F(QtMovieDataFile, ASwappedReferenceNeverLeadsOutOrHangs) {
  const std::string outsideText = "OUTSIDE TXT";
  ASSERT_EQ(outsideText.size(), kSecret.size());  // the samples lie at the same places in both
  writeTextMovie(outside / "other.mov", outsideText);
  writeReferringMovie(folder / "refers.mov", "data.mov");
  const fs::path next = folder / "next";
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    for (int turn = 0; !stop; turn = (turn + 1) % 3) {
      std::error_code ignored;
      fs::remove(next, ignored);
      if (turn == 0) fs::copy_file(folder / "beside.mov", next, ignored);
      if (turn == 1) fs::create_symlink(outside / "other.mov", next, ignored);
      if (turn == 2) ::mkfifo(next.c_str(), 0600);
      fs::rename(next, folder / "data.mov", ignored);
    }
  });
  int readInside = 0, refused = 0;
  for (int run = 0; run < 500; ++run) {
    auto movie = Movie::openFile((folder / "refers.mov").string());
    ASSERT_TRUE(movie);
    const std::string read = firstSampleOf(*movie);
    ASSERT_NE(read, outsideText) << "run " << run;
    (read == kSecret ? readInside : refused)++;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(readInside + refused, 500);
}

// A movie reads its own file through what it opened, FFmpeg included: another movie renamed over
// its name once it is open changes nothing it shows.
TEST_F(QtMovieDataFile, AnOpenMovieReadsWhatItOpenedNotWhatItsNameNowNames) {
  const fs::path path = folder / "swapped.mov";
  fs::copy_file(testing::mediaPath("bars.mov"), path);
  auto movie = Movie::openFile(path.string());
  ASSERT_TRUE(movie);
  fs::copy_file(testing::mediaPath("qtrle.mov"), folder / "other.mov");
  fs::rename(folder / "other.mov", path);
  // The first picture decoded comes after the swap: the decoder is made now.
  testing::PixelBuffer pixels(160, 120);
  movie->setTarget(pixels.target());
  movie->setTime(movie->timeScale() * 3 / 2);  // frame 45 of the bars
  ASSERT_TRUE(movie->draw());
  const QImage image = pixels.image();
  EXPECT_EQ(fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4), 45);
}

// A relative reference is taken from the movie's folder, not from the working folder.
TEST_F(QtMovieDataFile, ARelativeReferenceIsNotResolvedInTheWorkingFolder) {
  writeReferringMovie(folder / "refers.mov", "outside.mov");
  const fs::path previous = fs::current_path();
  fs::current_path(outside);
  auto movie = Movie::openFile((folder / "refers.mov").string());
  const std::string read = movie ? firstSampleOf(*movie) : "no movie";
  fs::current_path(previous);
  EXPECT_EQ(read, "error " + std::to_string(kDataNotOpenForRead));
}

// What a server sends, or what comes off the scrap, reads no file of the machine at all, even
// one that would lie below its (temporary) folder.
TEST_F(QtMovieDataFile, MoviesFromAUrlOrTheScrapReadNoDataFile) {
  writeReferringMovie(folder / "refers.mov", (folder / "beside.mov").string());
  testmain::LocalHttpServer server;
  server.serve("/refers.mov", testmain::fileBytes(folder / "refers.mov"));
  const std::string url = server.url("/refers.mov");
  Handle reference = newHandle(long(url.size() + 1));
  std::copy_n(url.c_str(), url.size() + 1, *reference);
  std::unique_ptr<Movie> remote;
  ASSERT_EQ(newMovieFromDataRef(&remote, 0, reference, kUrlDataRefType), kNoErr);
  disposeHandle(reference);
  ASSERT_TRUE(remote);
  EXPECT_EQ(firstSampleOf(*remote), "error " + std::to_string(kDataNotOpenForRead));

  auto local = Movie::openFile((folder / "refers.mov").string());
  ASSERT_TRUE(local);
  EXPECT_EQ(firstSampleOf(*local), kSecret);
  ASSERT_EQ(putMovieOnScrap(*local, 0), kNoErr);
  auto pasted = newMovieFromScrap(0);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(firstSampleOf(*pasted), "error " + std::to_string(kDataNotOpenForRead));

  auto copied = Movie::openFile((folder / "refers.mov").string(), DataReferences::None);
  ASSERT_TRUE(copied);
  EXPECT_EQ(firstSampleOf(*copied), "error " + std::to_string(kDataNotOpenForRead));
}

// A pipe or device in a movie's place is refused at once: nothing waits for a writer.
TEST_F(QtMovieDataFile, APipeOrDeviceIsNoMovie) {
  for (const std::string& path :
       {(folder / "pipe.mov").string(), std::string("/dev/null"), (folder / "folder.mov").string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Movie::openFile(path));
    EXPECT_NE(moviesError(), kNoErr);
    int16_t file = 0;
    EXPECT_NE(openMovieFile(path, &file, kReadPermission), kNoErr);
    std::unique_ptr<Movie> movie;
    Handle alias = nullptr;
    ASSERT_EQ(newAliasMinimal(path, &alias), kNoErr);
    EXPECT_NE(newMovieFromDataRef(&movie, 0, alias, kAliasDataRefType), kNoErr);
    EXPECT_FALSE(movie);
    disposeHandle(alias);
  }
}

}  // namespace
}  // namespace qt
