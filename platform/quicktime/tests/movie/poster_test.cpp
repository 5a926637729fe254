// Poster pictures, and pictures drawn into graphics worlds.
#include "quicktime/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../tools/fixture_frames.h"
#include "../world_over_dib.h"
#include "movie_test_support.h"
#include "quicktime/memory.h"
#include "quicktime/movie_file.h"
#include "scratch_files.h"

namespace qt {
namespace {

using testing::WorldOverDib;

// A world of the given size and depth, white, and current while the canvas lives.
struct Canvas {
  // The constructor saves the current world before making its own current, and the destructor puts
  // the saved one back, so canvases made one after another in a scope restore in reverse order.
  // Erasing paints the whole world white, which the tests rely on for pixels a picture does not
  // cover.
  Canvas(int width, int height, int depth) : dib(width, height, depth), width(width), height(height) {
    getGWorld(&savedPort, &savedDevice);
    setGWorld(dib.world, nullptr);
    const Rect all{0, 0, int16_t(height), int16_t(width)};
    eraseRect(&all);
  }
  ~Canvas() { setGWorld(savedPort, savedDevice); }

  // Rows are copied one at a time because the pixmap's rowBytes can be wider than width *
  // pixelSize / 8; 16-bit worlds are read as RGB555 before conversion.
  QImage image() const {
    const PixMap& map = **getGWorldPixMap(dib.world);
    QImage out(width, height, map.pixelSize == 32 ? QImage::Format_RGB32 : QImage::Format_RGB555);
    for (int y = 0; y < height; ++y)
      std::memcpy(out.scanLine(y), map.baseAddr + std::ptrdiff_t(y) * map.rowBytes,
                  size_t(width) * map.pixelSize / 8);
    return out.convertToFormat(QImage::Format_RGB32);
  }

  WorldOverDib dib;
  int width, height;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

int frameNumber(const QImage& image) {
  return fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4);
}

// The poster drawn at its own frame into a fresh canvas.
QImage posterImage(Movie& movie, int depth = 32) {
  // No poster gives an empty image after a failed expectation; otherwise the canvas is exactly the
  // picture's frame, so nothing is scaled.
  PicHandle picture = getMoviePosterPict(movie);
  EXPECT_TRUE(picture);
  if (!picture) return {};
  const Rect frame = (*picture)->picFrame;
  Canvas canvas(rectWidth(frame), rectHeight(frame), depth);
  drawPicture(picture, &frame);
  killPicture(picture);
  return canvas.image();
}

TEST(QtPoster, PosterIsTheFrameAtThePosterTimeAndLeavesTheMovieAlone) {
  struct Row {
    TimeValue posterTime;  // -1: as the file says
    int depth;
    const char* golden;
  };
  // clang-format off
  const Row rows[] = {
    {  -1, 32, "bars_0.png"},
    {1510, 32, "bars_45.png"},
    {1510, 16, "bars_45_16bit.png"},
  };
  // clang-format on
  const size_t handles = liveHandleCount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    auto movie = testing::openTestMovie("bars.mov");
    ASSERT_TRUE(movie);
    // A row with -1 keeps the poster time stored in the file.
    if (row.posterTime >= 0) movie->setPosterTime(row.posterTime);
    // Setting the time before taking the poster lets the last check show that making a poster does
    // not move the movie.
    movie->setTime(600);
    PicHandle picture = getMoviePosterPict(*movie);
    ASSERT_TRUE(picture);
    EXPECT_EQ((*picture)->picFrame, movie->box());
    // picSize is only 16 bits wide, so only the low 16 bits of the handle size are compared.
    EXPECT_EQ(uint16_t((*picture)->picSize), uint16_t(getHandleSize(reinterpret_cast<Handle>(picture))));
    killPicture(picture);
    EXPECT_EQ(testing::compareWithGolden(posterImage(*movie, row.depth), row.golden), 0.0);
    EXPECT_EQ(movie->time(), 600);
  }
  // Equal counts show that every handle made across all rows was freed.
  EXPECT_EQ(liveHandleCount(), handles);
}

TEST(QtPoster, PosterTimeIsKeptInTheMovieResource) {
  const auto path = testmain::scratch("poster.mov");
  std::filesystem::copy_file(testing::mediaPath("bars.mov"), path);
  int16_t ref = 0;
  ASSERT_EQ(openMovieFile(path, &ref, kReadWritePermission), kNoErr);
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(newMovieFromFile(&movie, ref), kNoErr);
  EXPECT_EQ(movie->posterTime(), 0);
  movie->setPosterTime(1510);
  ASSERT_EQ(updateMovieResource(*movie, ref), kNoErr);
  closeMovieFile(ref);
  auto reopened = Movie::openFile(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->posterTime(), 1510);
  // The poster time written through the reference survives reopening and picks the same frame as
  // the bars_45 golden.
  EXPECT_EQ(frameNumber(posterImage(*reopened)), 45);
}

TEST(QtPoster, DrawingPlacesAndScalesThePictureInThePort) {
  auto movie = testing::openTestMovie("bars.mov");
  ASSERT_TRUE(movie);
  PicHandle picture = getMoviePosterPict(*movie);
  ASSERT_TRUE(picture);
  const Rect frame = (*picture)->picFrame;
  const int width = rectWidth(frame), height = rectHeight(frame);
  const QImage golden(QString::fromStdString(std::string(QTML_GOLDEN_DIR) + "/bars_0.png"));

  // Moved: the picture lands at the destination, the rest of the port stays as it was.
  Canvas moved(width + 30, height + 20, 32);
  // The canvas is 30 wider and 20 taller, so the picture at (20, 10) leaves white margins before
  // it, checked at (5, 5), and after it, checked at (width + 25, height + 15).
  const Rect offset = movedRect(frame, 20, 10);
  drawPicture(picture, &offset);
  const QImage placed = moved.image();
  EXPECT_EQ(testing::meanDifference(placed.copy(20, 10, width, height), golden), 0.0);
  EXPECT_EQ(placed.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(placed.pixel(width + 25, height + 15), qRgb(255, 255, 255));

  // Halved: point sampling keeps the colours of the bars.
  Canvas halved(width / 2, height / 2, 32);
  const Rect half{0, 0, int16_t(height / 2), int16_t(width / 2)};
  drawPicture(picture, &half);
  // The reference is a nearest-pixel halving; the threshold of 8 allows for sampling different
  // source pixels than Qt does.
  const QImage expected = golden.scaled(width / 2, height / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_LT(testing::meanDifference(halved.image(), expected), 8.0);
  killPicture(picture);
}

TEST(QtPoster, EmptyOrHugeMoviesGiveNoPosterAndDamagedPicturesDrawNothing) {
  // An empty movie's box is empty, so no poster is made and the error is kInvalidRect; a 30000 x
  // 30000 box gives kMemFullErr instead.
  auto empty = Movie::newEmpty();
  EXPECT_EQ(getMoviePosterPict(*empty), nullptr);
  EXPECT_EQ(moviesError(), kInvalidRect);
  auto huge = testing::openTestMovie("bars.mov");
  huge->setBox({0, 0, 30000, 30000});
  EXPECT_EQ(getMoviePosterPict(*huge), nullptr);
  EXPECT_EQ(moviesError(), kMemFullErr);

  const size_t handles = liveHandleCount();
  const uint8_t red[4] = {0, 0, 255, 0};
  PicHandle shortened = newPixelPicture({0, 0, 1, 1}, 1, 1, red, 4);
  // Dropping one byte makes a picture whose data runs short; the 64-byte handle beside it was
  // never a picture.
  setHandleSize(reinterpret_cast<Handle>(shortened), getHandleSize(reinterpret_cast<Handle>(shortened)) - 1);
  auto foreign = reinterpret_cast<PicHandle>(newHandle(64));
  const Rect all{0, 0, 4, 4};
  for (PicHandle picture : {PicHandle(nullptr), shortened, foreign}) {
    Canvas canvas(4, 4, 32);
    drawPicture(picture, &all);
    // Each damaged picture is drawn into a fresh white canvas and must leave it white.
    EXPECT_EQ(canvas.image().pixel(1, 1), qRgb(255, 255, 255));
  }
  // Without a current port there is nowhere to draw.
  PicHandle whole = newPixelPicture({0, 0, 1, 1}, 1, 1, red, 4);
  // The loop's canvases have restored the earlier world; this now clears it so no port is current.
  setGWorld(nullptr, nullptr);
  drawPicture(whole, &all);
  for (PicHandle picture : {shortened, foreign, whole, PicHandle(nullptr)}) killPicture(picture);
  EXPECT_EQ(liveHandleCount(), handles);
  // A picture with zero width is refused with no handle made.
  EXPECT_EQ(newPixelPicture(all, 0, 4, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace qt
