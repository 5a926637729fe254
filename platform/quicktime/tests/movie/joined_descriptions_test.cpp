// A picture track joined from clips of other codecs and sizes (one sample description per part):
// each sample decodes by its own description, in any order a player reaches it, and a part no
// decoder reads shows no picture.
#include <gtest/gtest.h>

#include <QColor>
#include <cstdlib>
#include <filesystem>

#include "../../tools/av_fixture_writer.h"
#include "../../tools/fixture_movie.h"
#include "movie_test_support.h"
#include "quicktime/frame_decoder.h"
#include "scratch_files.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace qt {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> solid(const char* encoder, int width, int height, QColor colour) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3)
    rgb[i] = uint8_t(colour.red()), rgb[i + 1] = uint8_t(colour.green()), rgb[i + 2] = uint8_t(colour.blue());
  return fixture::encodePicture(encoder, width, height, rgb);
}

// The track's first description with another codec and size.
SampleDescription otherDescription(const SampleDescription& first, const char (&format)[5], int width,
                                   int height) {
  SampleDescription other = first;
  other.dataFormat = fourCharCode(format);
  for (int i = 0; i < 4; ++i) other.bytes[4 + i] = uint8_t(format[i]);
  other.bytes[32] = uint8_t(width >> 8), other.bytes[33] = uint8_t(width);
  other.bytes[34] = uint8_t(height >> 8), other.bytes[35] = uint8_t(height);
  other.width = uint16_t(width), other.height = uint16_t(height);
  return other;
}

// Second 0-1 red PNG 40x30, 1-2 blue JPEG 80x60, 2-3 a codec no decoder reads, 3-4 green PNG 40x30.
fs::path writeJoinedMovie() {
  const fs::path path = testmain::scratch("joined.mov");
  fixture::Fixture movie;
  TrackDescription& track = fixture::addPictureTrack(movie, 40, 30, 80, 60);
  track.descriptions.push_back(otherDescription(track.descriptions[0], "jpeg", 80, 60));
  track.descriptions.push_back(otherDescription(track.descriptions[0], "zqx9", 80, 60));
  const struct {
    uint32_t description;
    std::vector<uint8_t> bytes;
  } parts[] = {{1, solid("png", 40, 30, Qt::red)},
               {2, solid("mjpeg", 80, 60, Qt::blue)},
               {3, std::vector<uint8_t>(64, 0x5A)},
               {1, solid("png", 40, 30, Qt::green)}};
  int64_t time = 0;
  for (const auto& part : parts)
    for (int n = 0; n < 3; ++n, time += 200) {
      movie.addSample(time, 200, part.bytes);
      movie.movie.tracks.back().samples.back().descriptionIndex = part.description;
    }
  EXPECT_TRUE(movie.write(path));
  return path;
}

TEST(QtJoinedDescriptions, EachSampleDecodesByItsOwnDescriptionInAnyOrder) {
  auto movie = Movie::openFile(writeJoinedMovie().string());
  ASSERT_TRUE(movie);
  FrameDecoder* decoder = movie->decoderFor(*movie->track(1));
  ASSERT_TRUE(decoder);
  // clang-format off
  const struct { TimeValue time; int width, height; QColor colour; } rows[] = {
    {0, 40, 30, Qt::red},   {700, 80, 60, Qt::blue},  {400, 40, 30, Qt::red},   {1300, 0, 0, {}},
    {1900, 40, 30, Qt::green}, {1000, 80, 60, Qt::blue}, {1500, 0, 0, {}},      {100, 40, 30, Qt::red},
  };
  // clang-format on
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "media time " << row.time);
    const AVFrame* frame = decoder->frameAt(row.time);
    if (row.width == 0) {
      EXPECT_FALSE(frame) << "a part no decoder reads shows no picture";
      continue;
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, row.width);
    EXPECT_EQ(frame->height, row.height);
    testing::PixelBuffer pixels(80, 60);
    ASSERT_TRUE(FrameDecoder::draw(*frame, pixels.target(), Rect{0, 0, 60, 80}, nullptr));
    const QColor shown = pixels.image().pixelColor(40, 30);
    EXPECT_NEAR(shown.red(), row.colour.red(), 24);
    EXPECT_NEAR(shown.green(), row.colour.green(), 24);
    EXPECT_NEAR(shown.blue(), row.colour.blue(), 24);
  }
  // The movie draws the largest picture of its parts.
  EXPECT_EQ(FrameDecoder::largestPictureSize(*movie, *movie->track(1)), std::make_pair(80, 60));
}

}  // namespace
}  // namespace qt
