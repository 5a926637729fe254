// Movies named by data references: URLs fetched from a local HTTP server, and alias records.
#include "quicktime/data_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../src/movie/url_download.h"
#include "local_http_server.h"
#include "movie_test_support.h"
#include "quicktime/memory.h"
#include "scratch_files.h"

namespace qt {
namespace {

// A handle holding `text` and its terminating zero, as callers pass URLs.
struct TextHandle {
  // The copy includes the terminating zero; the destructor disposes the handle, so it is freed at
  // the end of the scope.
  explicit TextHandle(const std::string& text) : handle(newHandle(long(text.size() + 1))) {
    std::memcpy(*handle, text.c_str(), text.size() + 1);
  }
  ~TextHandle() { disposeHandle(handle); }
  Handle handle;
};

// The reference handle lives only for the call; the movie is kept only through the returned
// pointer.
OSErr openUrl(const std::string& url, std::unique_ptr<Movie>& movie) {
  TextHandle reference(url);
  return newMovieFromDataRef(&movie, 0, reference.handle, kUrlDataRefType);
}

std::vector<uint8_t> mediaBytes(const std::string& name) {
  return testmain::fileBytes(testing::mediaPath(name));
}

// Each test starts with a fresh server serving bars.mov and clip.avi; tests add their own paths.
class QtMovieDataRef : public ::testing::Test {
 protected:
  void SetUp() override {
    server.serve("/bars.mov", mediaBytes("bars.mov"));
    server.serve("/clip.avi", mediaBytes("clip.avi"));
  }
  testmain::LocalHttpServer server;
};

TEST_F(QtMovieDataRef, UrlMoviesAnswerAsTheirLocalFiles) {
  for (const char* name : {"bars.mov", "clip.avi"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Movie> remote;
    ASSERT_EQ(openUrl(server.url(std::string("/") + name), remote), kNoErr);
    ASSERT_TRUE(remote);
    auto local = testing::openTestMovie(name);
    EXPECT_EQ(remote->duration(), local->duration());
    EXPECT_EQ(remote->trackCount(), local->trackCount());
    // The remote and local movies are compared on duration, track count and the first track's
    // sample count.
    EXPECT_EQ(remote->track(1)->media().sampleCount(), local->track(1)->media().sampleCount());
    TimeValue loaded = 0;
    int flags = 0;
    remote->loadState(loaded, flags);
    // A downloaded movie reports itself playable at once.
    EXPECT_EQ(flags & kLoadStatePlayable, kLoadStatePlayable);
  }
}

TEST_F(QtMovieDataRef, UrlMovieDecodesItsFrames) {
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(openUrl(server.url("/bars.mov"), movie), kNoErr);
  const Rect box = movie->box();
  testing::PixelBuffer pixels(rectWidth(box), rectHeight(box));
  movie->setTarget(pixels.target());
  // 1510 falls inside frame 45, which runs from 1500 to 1533 in a scale of 1000 at 30 frames a
  // second, away from the frame's edges; the picture must match the golden exactly.
  movie->setTime(1510);
  ASSERT_TRUE(movie->draw());
  EXPECT_EQ(testing::compareWithGolden(pixels.image(), "bars_45.png"), 0.0);
}

// The downloaded copy lives while any movie made from it does, and goes with the last one.
TEST_F(QtMovieDataRef, DownloadedCopyGoesWithTheLastMovieUsingIt) {
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(openUrl(server.url("/bars.mov"), movie), kNoErr);
  // The movie's path is the local copy the download wrote.
  const std::string copy = movie->path();
  EXPECT_TRUE(std::filesystem::exists(copy));
  movie->setSelection(0, 600);
  auto part = movie->copySelection();
  // Dropping the source first shows that the part made by copySelection keeps the copy alive;
  // dropping the part then removes it.
  movie.reset();
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_GT(part->duration(), 0);
  part.reset();
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(QtMovieDataRef, BadUrlsGiveAnErrorAndNoMovie) {
  std::vector<uint8_t> half = mediaBytes("bars.mov");
  half.resize(half.size() / 2);
  server.serve("/half.mov", half);
  // Bytes that are not a movie, like half of a real one, may fail with any error, so their rows
  // give 0.
  server.serve("/text.mov", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
  const std::string localMovie = testing::mediaPath("bars.mov");
  server.redirect("/to-local", "file://" + localMovie);
  struct Row {
    std::string url;
    OSErr error;  // 0: any error
  };
  const Row rows[] = {
      {server.url("/missing.mov"), kCouldNotResolveDataRef},
      {testmain::LocalHttpServer::unreachableUrl("/bars.mov"), kCouldNotResolveDataRef},
      {server.url("/text.mov"), 0},
      {server.url("/half.mov"), 0},
      {server.url("/to-local"), kCouldNotResolveDataRef},  // a redirect never reaches a local file
      {"file://" + localMovie, kCouldNotResolveDataRef},
      {localMovie, kCouldNotResolveDataRef},
      {"concat:" + localMovie, kCouldNotResolveDataRef},
      {server.url("/bars.mov HTTP/1.0\r\nX-Injected: 1"), kCouldNotResolveDataRef},
      {"", kCouldNotResolveDataRef},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    // Starting from a non-null movie checks that a failed open clears the pointer.
    std::unique_ptr<Movie> movie = Movie::newEmpty();
    const OSErr error = openUrl(row.url, movie);
    EXPECT_FALSE(movie);
    EXPECT_NE(error, kNoErr);
    if (row.error) {
      EXPECT_EQ(error, row.error);
    }
    // Every failure is also left in moviesError.
    EXPECT_EQ(moviesError(), error);
  }
}

// A server that keeps sending a byte now and then is given up on at the download's deadline.
TEST_F(QtMovieDataRef, ATricklingServerIsGivenUpOnAtTheDeadline) {
  // One byte every 200 ms keeps the connection alive but cannot finish within the 2 s deadline, so
  // the download fails however steady the trickle.
  server.serveSlowly("/slow.mov", mediaBytes("bars.mov"), std::chrono::milliseconds(200));
  std::shared_ptr<const TemporaryFile> copy;
  EXPECT_EQ(downloadUrl(server.url("/slow.mov"), copy, std::chrono::seconds(2)), kCouldNotResolveDataRef);
  // No copy is handed back on failure.
  EXPECT_FALSE(copy);
}

TEST_F(QtMovieDataRef, RedirectsWithinHttpAreFollowed) {
  server.redirect("/moved.mov", server.url("/bars.mov"));
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(openUrl(server.url("/moved.mov"), movie), kNoErr);
  EXPECT_GT(movie->duration(), 0);
  // The request log shows the redirect was followed once, to the served path.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/moved.mov", "/bars.mov"}));
}

TEST(QtMovieAlias, AnAliasRecordNamesTheWholeAbsolutePath) {
  const auto folder = std::filesystem::path(testing::mediaPath("bars.mov")).parent_path();
  const auto previous = std::filesystem::current_path();
  // The alias is made from a relative name while the media folder is the working folder.
  std::filesystem::current_path(folder);
  Handle alias = nullptr;
  const OSErr made = newAliasMinimal("bars.mov", &alias);
  // The working folder is restored before any assertion can end the test.
  std::filesystem::current_path(previous);
  ASSERT_EQ(made, kNoErr);
  // The record holds the full absolute path as text.
  EXPECT_EQ(std::string(*alias), (folder / "bars.mov").string());
  std::unique_ptr<Movie> movie;
  EXPECT_EQ(newMovieFromDataRef(&movie, 0, alias, kAliasDataRefType), kNoErr);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->duration(), testing::openTestMovie("bars.mov")->duration());
  disposeHandle(alias);
  // An empty path is refused and the output handle is set to null.
  EXPECT_EQ(newAliasMinimal("", &alias), kParamErr);
  EXPECT_EQ(alias, nullptr);
}

TEST(QtMovieAlias, BadReferencesGiveAnErrorAndNoMovie) {
  TextHandle missing(testmain::scratch("missing.mov").string());
  TextHandle relative("bars.mov");
  TextHandle unterminated("");
  // Size 0 leaves the handle with no terminating zero.
  setHandleSize(unterminated.handle, 0);
  struct Row {
    Handle handle;
    OSType type;
    OSErr error;
  };
  // clang-format off
  const Row rows[] = {
    {missing.handle,      kAliasDataRefType,    kFileNotFound},
    {relative.handle,     kAliasDataRefType,    kCouldNotResolveDataRef},
    {unterminated.handle, kAliasDataRefType,    kCouldNotResolveDataRef},
    {missing.handle,      fourCharCode("rsrc"), kCantFindHandler},
    {nullptr,             kAliasDataRefType,    kParamErr},
  };
  // clang-format on
  for (const Row& row : rows) {
    std::unique_ptr<Movie> movie;
    EXPECT_EQ(newMovieFromDataRef(&movie, 0, row.handle, row.type), row.error);
    EXPECT_FALSE(movie);
  }
  // A null movie pointer is refused with kParamErr.
  EXPECT_EQ(newMovieFromDataRef(nullptr, 0, missing.handle, kAliasDataRefType), kParamErr);
}

}  // namespace
}  // namespace qt
