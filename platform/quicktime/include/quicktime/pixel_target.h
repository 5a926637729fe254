// Where the movie layer draws: plain pixels of 16 bits (x1555, native order) or 32 bits (BGRA in
// memory), the layouts of offscreen graphics worlds and device-independent sections.
#pragma once

#include <cstdint>

namespace qt {

struct PixelTarget {
  uint8_t* base = nullptr;
  int rowBytes = 0;
  int width = 0;
  int height = 0;
  int depth = 32;  // 16 or 32
  bool valid() const { return base && width > 0 && height > 0 && (depth == 16 || depth == 32); }
};

}  // namespace qt
