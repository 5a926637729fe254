// Moving movie parts through the scrap: cut or copy, put on the scrap, make a movie from it, paste.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../tools/fixture_frames.h"
#include "local_http_server.h"
#include "movie_test_support.h"
#include "quicktime/data_reference.h"
#include "quicktime/memory.h"
#include "quicktime/movie_scrap.h"
#include "scratch_files.h"

namespace qt {
namespace {

// The number of the frame the movie shows at `time` (bars.mov: 30 frames a second at scale 1000).
int frameAt(Movie& movie, TimeValue time) {
  const Rect box = movie.box();
  testing::PixelBuffer pixels(rectWidth(box), rectHeight(box));
  if (!movie.drawFrame(time, pixels.target(), box, nullptr)) return -1;
  const QImage image = pixels.image();
  return fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4);
}

// The scrap is one per process and only ever replaced, so its empty state is checked in a process
// of its own: the thread-safe death test style runs the statement in a fresh run of this case alone.
TEST(QtMovieScrap, AProcessThatPutNothingThereGetsNoMovie) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(!newMovieFromScrap(0) && moviesError() == kNoErr ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(QtMovieScrap, ACutPutOnTheScrapPastesBackAtTheSelection) {
  auto movie = testing::openTestMovie("bars.mov");
  ASSERT_TRUE(movie);
  const TimeValue before = movie->duration();
  movie->setSelection(600, 600);
  ASSERT_EQ(putMovieOnScrap(*movie->cutSelection(), 0), kNoErr);  // the cut part is disposed at once
  EXPECT_EQ(movie->duration(), before - 600);
  EXPECT_EQ(frameAt(*movie, 600), 36);

  movie->setSelection(0, 0);
  for (int paste = 1; paste <= 2; ++paste) {  // the scrap keeps its movie for every paste
    auto part = newMovieFromScrap(0);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->duration(), 600);
    ASSERT_EQ(movie->pasteMovie(*part), kNoErr);
    EXPECT_EQ(movie->duration(), before - 600 + paste * 600);
  }
  EXPECT_EQ(frameAt(*movie, 0), 18);
  EXPECT_EQ(frameAt(*movie, 600), 18);
  EXPECT_EQ(frameAt(*movie, 1200), 0);

  // A second put replaces the first.
  movie->setSelection(0, 60);
  ASSERT_EQ(putMovieOnScrap(*movie->copySelection(), kMovieScrapDontZeroScrap), kNoErr);
  EXPECT_EQ(newMovieFromScrap(0)->duration(), 60);
}

// An empty movie takes the pasted tracks, in its own time scale: how a whole copy of a movie is made.
TEST(QtMovieScrap, AnEmptyMovieTakesThePastedTracks) {
  auto source = testing::openTestMovie("bars.mov");
  ASSERT_TRUE(source);
  source->setSelection(0, source->duration());
  auto whole = source->copySelection();
  for (TimeScale scale : {1000, 600}) {
    SCOPED_TRACE(scale);
    auto copy = Movie::newEmpty(scale);
    ASSERT_EQ(copy->pasteMovie(*whole), kNoErr);
    EXPECT_EQ(copy->trackCount(), source->trackCount());
    EXPECT_EQ(copy->duration(), source->duration() * scale / 1000);
    EXPECT_EQ(frameAt(*copy, 1510 * scale / 1000), 45);
  }
  // Media of another movie joins one that has its own as tracks of their own, at the selection,
  // which play while the movie's own tracks make room.
  auto other = testing::openTestMovie("qtrle.mov");
  const TimeValue before = other->duration(), scale = other->timeScale();
  ASSERT_EQ(other->pasteMovie(*whole), kNoErr);
  EXPECT_EQ(other->trackCount(), 1 + source->trackCount());
  EXPECT_EQ(other->duration(), before + source->duration() * scale / 1000);
  EXPECT_EQ(frameAt(*other, 1510 * scale / 1000), 45);
}

// The scrap keeps a downloaded movie's copy while it holds the movie.
TEST(QtMovieScrap, TheScrapKeepsTheMediaOfItsMovie) {
  testmain::LocalHttpServer server;
  server.serve("/bars.mov", testmain::fileBytes(testing::mediaPath("bars.mov")));
  const std::string url = server.url("/bars.mov");
  Handle reference = newHandle(long(url.size() + 1));
  std::copy(url.begin(), url.end() + 1, *reference);
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(newMovieFromDataRef(&movie, 0, reference, kUrlDataRefType), kNoErr);
  disposeHandle(reference);
  const std::string copy = movie->path();
  movie->setSelection(1200, 600);
  putMovieOnScrap(*movie->copySelection(), 0);
  movie.reset();
  EXPECT_TRUE(std::filesystem::exists(copy));
  auto pasted = newMovieFromScrap(0);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(frameAt(*pasted, 0), 36);
  pasted.reset();
  putMovieOnScrap(*Movie::newEmpty(), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace qt
