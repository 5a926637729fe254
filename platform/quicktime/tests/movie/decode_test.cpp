// Frames of the test movies decoded into pixel targets.
#include <gtest/gtest.h>

#include <QTransform>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <optional>

#include "../../tools/av_fixture_writer.h"
#include "../../tools/fixture_frames.h"
#include "../../tools/reference_decode.h"
#include "lowered_copy_budget.h"
#include "movie_test_support.h"
#include "quicktime/frame_decoder.h"
#include "scratch_files.h"

namespace qt {
namespace {

using testing::PixelBuffer;

struct Drawn {
  PixelBuffer pixels;
  bool ok;
};

Drawn drawAt(Movie& movie, TimeValue time, int depth = 32) {
  Rect box = movie.box();
  Drawn drawn{PixelBuffer(rectWidth(box), rectHeight(box), depth), false};
  movie.setTarget(drawn.pixels.target());
  movie.setTime(time);
  drawn.ok = movie.draw();
  return drawn;
}

// Every picture of the movie as libavcodec decodes it, converted as the movie layer converts.
std::vector<QImage> referenceFrames(const std::string& path) {
  std::vector<QImage> frames;
  fixture::decodeToBgra(path, [&](const uint8_t* pixels, int width, int height, int rowBytes) {
    frames.push_back(QImage(pixels, width, height, rowBytes, QImage::Format_RGB32).copy());
  });
  return frames;
}

int frameNumber(const PixelBuffer& pixels) {
  QImage image = pixels.image();
  return fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4);
}

TEST(QtDecode, LosslessFramesMatchGoldenImages) {
  struct Row {
    const char* file;
    TimeValue time;
    int depth;
    int frame;
    const char* golden;
  };
  // clang-format off
  const Row rows[] = {
    {"bars.mov",    0, 32,  0, "bars_0.png"},
    {"bars.mov", 1510, 32, 45, "bars_45.png"},
    {"bars.mov", 1510, 16, 45, "bars_45_16bit.png"},
    {"qtrle.mov", 700, 32, 10, "qtrle_10.png"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    auto movie = testing::openTestMovie(row.file);
    ASSERT_TRUE(movie);
    Drawn drawn = drawAt(*movie, row.time, row.depth);
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(frameNumber(drawn.pixels), row.frame);
    EXPECT_EQ(testing::compareWithGolden(drawn.pixels.image(), row.golden), 0.0);
  }
}

TEST(QtDecode, LossyFramesStayCloseToTheirSource) {
  auto movie = testing::openTestMovie("h264.mp4");
  ASSERT_TRUE(movie);
  Drawn drawn = drawAt(*movie, 1000);  // frame 30 at 30 frames a second
  ASSERT_TRUE(drawn.ok);
  EXPECT_EQ(frameNumber(drawn.pixels), 30);
  // The picture the encoder was given is the reference.
  auto rgb = fixture::barsFrame(320, 240, 30);
  QImage original(rgb.data(), 320, 240, 320 * 3, QImage::Format_RGB888);
  double difference = testing::meanDifference(drawn.pixels.image(), original);
  EXPECT_LT(difference, 4.0);
}

// A seek decodes from the previous key frame to the exact frame asked for, in either direction.
TEST(QtDecode, SeekLandsOnTheExactFrame) {
  struct Row {
    const char* file;
    TimeValue time;
    int frame;
  };
  // clang-format off
  const Row rows[] = {
    {"h264.mp4",  1340, 40},  // key frames at 0 and 30
    {"h264.mp4",   700, 21},  // back again
    {"h264.mp4",   740, 22},  // and one on
    {"mpeg1.mpg",  400, 16},
    {"clip.avi",   610, 10},
    {"fragmented.mp4",      2500, 75},  // fragments of one second each
    {"fragmented.mp4",      1100, 33},
    {"fragmented_moov.mp4", 2500, 75},  // the first second in the movie resource, the rest in fragments
    {"mpeg1_sound.mpg",     1200, 50},
  };
  // clang-format on
  std::unique_ptr<Movie> movie;
  std::string open;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " at " + std::to_string(row.time));
    if (open != row.file) movie = testing::openTestMovie(open = row.file);
    ASSERT_TRUE(movie);
    Drawn drawn = drawAt(*movie, row.time);
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(frameNumber(drawn.pixels), row.frame);
  }
}

// Played forward frame after frame, a movie with B-frames shows every picture exactly as libavcodec
// decodes it, and the decoder keeps going across the whole GOP instead of starting over for each frame.
TEST(QtDecode, BFrameMoviesPlayForwardFrameByFrame) {
  for (const char* file : {"bframes.mp4", "mpeg4_bframes.mov"}) {
    SCOPED_TRACE(file);
    std::vector<QImage> reference = referenceFrames(testing::mediaPath(file));
    ASSERT_EQ(reference.size(), 300u);
    auto movie = testing::openTestMovie(file);
    ASSERT_TRUE(movie);
    int differing = 0;
    for (int n = 0; n < 300; ++n) {
      Drawn drawn = drawAt(*movie, TimeValue((2 * n + 1) * movie->timeScale() / 60));  // mid-frame
      ASSERT_TRUE(drawn.ok) << "frame " << n;
      if (drawn.pixels.image() != reference[size_t(n)]) ++differing;
    }
    EXPECT_EQ(differing, 0);
    // The only start-over allowed is at the key frame 250 frames in.
    EXPECT_LE(movie->decoderFor(*movie->track(1))->restarts(), 1);
  }
}

// MPEG program streams stamp only some frames with their presentation time, and their B-frames may
// be shown before the key frame they follow. Jumps either way land on the picture FFmpeg decodes at
// that place, whether the frames are held in memory or found again through libavformat.
TEST(QtDecode, MpegJumpsLandOnFfmpegsFrame) {
  constexpr int kFrames = 500, kFramesPerSecond = 25;
  // clang-format off
  const int jumps[] = {
    0,
    26,   // forward past a key frame, onto a B-frame decoded after it and shown before it
    499,  // the last frame
    253,  // back
    300,  // forward past two key frames
    251,  // back again, onto the frame after a key frame
    0,    // to the start
    24,   // the last frame before the second key frame
    499,
  };
  // clang-format on
  for (const int bFrames : {2, 0}) {
    SCOPED_TRACE(std::to_string(bFrames) + " B-frames");
    const std::string path = testmain::scratch("jumps-" + std::to_string(bFrames) + ".mpg").string();
    ASSERT_TRUE(fixture::writeAvMovie(
        path, "mpeg", {"mpeg1video", 160, 120, kFramesPerSecond, kFrames, 90000, 0, bFrames}, {nullptr}));
    const std::vector<QImage> reference = referenceFrames(path);
    ASSERT_EQ(reference.size(), size_t(kFrames));
    for (const bool lowered : {false, true}) {
      SCOPED_TRACE(lowered ? "frames read again through libavformat" : "frames held in memory");
      std::optional<testing::LoweredCopyBudget> budget;
      if (lowered) budget.emplace(16 << 10);
      auto movie = Movie::openFile(path);
      ASSERT_TRUE(movie) << "error " << moviesError();
      ASSERT_EQ(bool(movie->description().packetIndex), lowered);
      for (const int frame : jumps) {
        const TimeValue time = (2 * frame + 1) * movie->timeScale() / (2 * kFramesPerSecond);  // mid-frame
        Drawn drawn = drawAt(*movie, time);
        ASSERT_TRUE(drawn.ok) << "frame " << frame;
        EXPECT_TRUE(drawn.pixels.image() == reference[size_t(frame)]) << "frame " << frame;
      }
    }
  }
}

// The turn FFmpeg's player applies to show a movie upright (its autorotation), clockwise degrees.
double autorotation(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  double theta = 0;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams > 0) {
    auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(format->streams[0], AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix) theta = -std::round(av_display_rotation_get(matrix));
  }
  avformat_close_input(&format);
  return theta;
}

// A movie turned by its display matrix is drawn turned, as FFmpeg's player shows it upright.
TEST(QtDecode, RotatedMoviesMatchTheAutorotatedFrame) {
  for (int degrees : {90, 180, 270}) {
    const std::string file = "rotated_" + std::to_string(degrees) + ".mov";
    SCOPED_TRACE(file);
    auto movie = testing::openTestMovie(file);
    ASSERT_TRUE(movie);
    const std::vector<QImage> frames = referenceFrames(testing::mediaPath(file));
    ASSERT_FALSE(frames.empty());
    const QImage upright = frames[0].transformed(QTransform().rotate(autorotation(testing::mediaPath(file))));
    // The turn leaves the box beside the origin, where a player places it from.
    const Rect box = movie->box();
    movie->setBox(movedRect(box, -box.left, -box.top));
    Drawn drawn = drawAt(*movie, 0);
    ASSERT_TRUE(drawn.ok);
    EXPECT_GE(testing::psnr(drawn.pixels.image(), upright), 40.0);
  }
}

TEST(QtDecode, UnreadableSampleFailsTheDrawNotTheProcess) {
  auto movie = testing::openTestMovie("bars.mov");
  ASSERT_TRUE(movie);
  // Point a sample past the end of the file.
  movie->description().tracks[0].samples[3].offset = 1u << 30;
  EXPECT_FALSE(drawAt(*movie, 100).ok);
  EXPECT_TRUE(drawAt(*movie, 0).ok);
}

}  // namespace
}  // namespace qt
