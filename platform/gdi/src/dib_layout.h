// The meaning of a DIB header: size, row order, row length and colour table, checked for sanity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/gdi.h"

namespace gdi {

// Upper bounds that keep a header from asking for absurd memory.
inline constexpr int kMaxDibSide = 32768;
inline constexpr std::size_t kMaxDibBytes = std::size_t(512) << 20;

struct DibLayout {
  int width = 0;
  int height = 0;  // rows, always positive
  bool topDown = false;
  int bitCount = 0;
  std::size_t stride = 0;  // bytes per row, a multiple of 4
  std::vector<RgbQuad> colours;

  std::size_t imageBytes() const { return stride * std::size_t(height); }
};

// Bytes of one row of `width` pixels: rounded up to whole 32-bit words.
inline std::size_t dibStride(int width, int bitCount) {
  return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
}

// Reads a 40-byte (or longer) or 12-byte header and the colour table after it. Nothing for a
// compressed or unknown format, a side of 0 or beyond kMaxDibSide, more colours than the bit count
// allows, or an image beyond kMaxDibBytes.
std::optional<DibLayout> readDibLayout(const void* info);

}  // namespace gdi
