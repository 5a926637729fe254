// Packed DIBs (the host's picture members) drawn from a rule of dark pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <gdi/gdi.h>

namespace cinebox::test {

struct DibSpec {
  int bitCount;
  int width, height;
  std::function<bool(int x, int y)> dark;  // top-down coordinates
};

// A bottom-up packed DIB: 40-byte header, full colour table (black first, then white), pixels.
inline std::vector<uint8_t> packedDib(const DibSpec& wanted) {
  const int entries = wanted.bitCount <= 8 ? 1 << wanted.bitCount : 0;
  const int rowBytes = (wanted.width * wanted.bitCount + 31) / 32 * 4;
  std::vector<uint8_t> block(40 + entries * 4 + rowBytes * wanted.height);
  gdi::BitmapInfoHeader h{};
  h.size = 40, h.width = wanted.width, h.height = wanted.height, h.planes = 1,
  h.bitCount = uint16_t(wanted.bitCount);
  std::memcpy(block.data(), &h, 40);
  auto* table = reinterpret_cast<gdi::RgbQuad*>(block.data() + 40);
  for (int i = 1; i < entries; ++i) table[i] = {255, 255, 255, 0};
  uint8_t* bits = block.data() + 40 + entries * 4;
  for (int y = 0; y < wanted.height; ++y) {
    uint8_t* row = bits + (wanted.height - 1 - y) * rowBytes;
    for (int x = 0; x < wanted.width; ++x) {
      const bool dark = wanted.dark(x, y);
      if (wanted.bitCount == 1 && !dark) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      if (wanted.bitCount == 8) row[x] = dark ? 0 : 1;
      if (wanted.bitCount == 24) std::memset(row + 3 * x, dark ? 0 : 255, 3);
    }
  }
  return block;
}

}  // namespace cinebox::test
