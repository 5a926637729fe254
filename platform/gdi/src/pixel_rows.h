// Rows of pixels in any DIB format, read into and written from 32-bit colours (blue, green, red,
// unused in memory order, 0x00RRGGBB as a number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace gdi {

using Bgrx = std::uint32_t;

inline Bgrx bgrxOf(const RgbQuad& q) {
  return Bgrx(q.blue) | Bgrx(q.green) << 8 | Bgrx(q.red) << 16;
}
inline Bgrx bgrxOf(ColorRef c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A pixel buffer to draw on: row 0 is the top row.
struct PixelTarget {
  std::uint8_t* topRow = nullptr;
  std::ptrdiff_t rowStep = 0;
  int width = 0;
  int height = 0;
  int bitCount = 32;
  const std::vector<RgbQuad>* colours = nullptr;  // for 1, 4 and 8 bits

  std::uint8_t* row(int y) const { return topRow + rowStep * y; }
};

// Reads the pixels at columns[0..count) of a source row into out.
void readRow(const std::uint8_t* row, int bitCount, const std::vector<RgbQuad>& colours, const int* columns,
             int count, Bgrx* out);
// Writes count colours into the target row from column x on (indexed formats take the nearest
// colour of the table).
void writeRow(const PixelTarget& target, std::uint8_t* row, int x, const Bgrx* colours, int count);
// One colour over count pixels from column x.
void fillRow(const PixelTarget& target, std::uint8_t* row, int x, Bgrx colour, int count);
// Inverts the stored bits of count pixels from column x (every bit of the pixel value).
void invertRow(const PixelTarget& target, std::uint8_t* row, int x, int count);

}  // namespace gdi
