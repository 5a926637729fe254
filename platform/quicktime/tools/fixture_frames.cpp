/*
 * Draws RGB24 bar pictures whose top strip spells the frame number in eight blocks, and reads that
 * number back from a decoded picture by sampling the centre of each block's green channel.
 */
#include "fixture_frames.h"

namespace qt::fixture {
namespace {

constexpr uint8_t kBars[8][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                 {192, 0, 192},   {192, 0, 0},   {0, 0, 192},   {16, 16, 16}};

}  // namespace

// The top quarter is split into eight equal blocks, with block x * 8 / width carrying bit 7 down
// to 0, and only the low eight bits of frameNumber are shown. For example, frame 5 lights blocks 5
// and 7.
std::vector<uint8_t> barsFrame(int width, int height, int frameNumber) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  int strip = height / 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &rgb[(size_t(y) * width + x) * 3];
      if (y < strip) {
        int bit = 7 - x * 8 / width;
        uint8_t level = (frameNumber >> bit) & 1 ? 255 : 0;
        pixel[0] = pixel[1] = pixel[2] = level;
      } else {
        // The bars slide one pixel per frame so neighbouring frames differ everywhere.
        const uint8_t* bar = kBars[((x + frameNumber) * 8 / width) % 8];
        pixel[0] = bar[0], pixel[1] = bar[1], pixel[2] = bar[2];
      }
    }
  }
  return rgb;
}

int frameNumberOf(const uint8_t* pixels, int rowBytes, int width, int bytesPerPixel) {
  int number = 0;
  const uint8_t* row = pixels + rowBytes;  // second row: away from any edge effects
  for (int bit = 0; bit < 8; ++bit) {
    // This is the centre of block `bit`: at width 160, bit 0 reads x = 10 and bit 7 reads x = 150.
    // Reading the second row needs a strip of at least two rows, so a height of 8 or more.
    int x = (bit * width + width / 2) / 8;
    number = (number << 1) | (row[x * bytesPerPixel + 1] > 127 ? 1 : 0);
  }
  return number;
}

}  // namespace qt::fixture
