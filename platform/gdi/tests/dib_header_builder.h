// A DIB header with its colour table in one block, as callers hand them to the GDI.
#pragma once

#include <cstring>
#include <vector>

#include "gdi/gdi.h"

namespace gditest {

struct DibInfo {
  gdi::BitmapInfoHeader header{};
  std::vector<gdi::RgbQuad> colours;

  DibInfo(int width, int height, int bits, std::vector<gdi::RgbQuad> table = {}) : colours(std::move(table)) {
    header.size = sizeof header;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = std::uint16_t(bits);
    header.clrUsed = std::uint32_t(colours.size());
  }
  // The header and its table as one block. A header of 8 bits or fewer that counts no colours is
  // followed by the full table (black here), as a reader expects.
  std::vector<std::uint8_t> bytes() const {
    const std::size_t entries =
        colours.empty() && header.bitCount <= 8 ? 1u << header.bitCount : colours.size();
    std::vector<std::uint8_t> out(sizeof header + 4 * entries);
    std::memcpy(out.data(), &header, sizeof header);
    if (!colours.empty()) std::memcpy(out.data() + sizeof header, colours.data(), 4 * colours.size());
    return out;
  }
};

}  // namespace gditest
