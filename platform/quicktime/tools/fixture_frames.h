// Test pictures that carry their frame number: colour bars with a row of eight bit blocks on top
// (white = 1, most significant bit left), so a decoded frame names itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qt::fixture {

// RGB24, `width` x `height`.
std::vector<uint8_t> barsFrame(int width, int height, int frameNumber);
// Reads the number back from an RGB24 or BGRA picture (green sits at byte 1 in both).
int frameNumberOf(const uint8_t* pixels, int rowBytes, int width, int bytesPerPixel = 3);

}  // namespace qt::fixture
