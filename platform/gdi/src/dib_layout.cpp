/*
 * Parses a DIB header into a DibLayout. The size field tells the 12-byte core header from an info
 * header of 40 to 124 bytes. Anything but one plane, a known bit count and uncompressed data is
 * refused, the sides and total bytes are bounded, and then the colour table after the header is
 * copied.
 */
#include "dib_layout.h"

#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// The largest header Windows defines (BITMAPV5HEADER); beyond it a size field is garbage.
constexpr std::uint32_t kLargestHeaderSize = 124;

bool knownBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::optional<DibLayout> readDibLayout(const void* info) {
  if (!info) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(info);
  std::uint32_t headerSize;
  // memcpy reads the size field without assuming the caller's pointer is aligned.
  std::memcpy(&headerSize, bytes, 4);

  DibLayout layout;
  std::uint32_t tableEntries = 0;
  if (headerSize == kCoreHeaderSize) {
    BitmapCoreHeader core;
    std::memcpy(&core, bytes, sizeof core);
    if (core.planes != 1 || !knownBitCount(core.bitCount)) return std::nullopt;
    layout.width = core.width;
    layout.height = core.height;
    layout.bitCount = core.bitCount;
    // Core headers carry no used-colour count, so tables of 8 bits or fewer are always full, 256
    // entries at 8 bits.
    if (core.bitCount <= 8) tableEntries = 1u << core.bitCount;
  } else if (headerSize >= kInfoHeaderSize && headerSize <= kLargestHeaderSize) {
    BitmapInfoHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.planes != 1 || !knownBitCount(header.bitCount) || header.compression != kBiRgb)
      return std::nullopt;
    // abs of INT32_MIN would overflow.
    if (header.height == INT32_MIN) return std::nullopt;
    layout.width = header.width;
    layout.height = std::abs(header.height);
    layout.topDown = header.height < 0;
    layout.bitCount = header.bitCount;
    if (header.bitCount <= 8) {
      const std::uint32_t full = 1u << header.bitCount;
      if (header.clrUsed > full) return std::nullopt;
      // A count of 0 means a full table: a 4-bit DIB with clrUsed 0 gets 16 entries, with clrUsed
      // 5 it gets 5.
      tableEntries = header.clrUsed ? header.clrUsed : full;
    } else if (header.clrUsed > 256) {
      return std::nullopt;  // an optional table for palette devices; never large
    }
  } else {
    return std::nullopt;
  }
  if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxDibSide || layout.height > kMaxDibSide)
    return std::nullopt;
  layout.stride = dibStride(layout.width, layout.bitCount);
  if (layout.imageBytes() > kMaxDibBytes) return std::nullopt;

  // The table starts headerSize bytes in, so the extra fields of longer headers are skipped.
  const std::uint8_t* table = bytes + headerSize;
  layout.colours.resize(tableEntries);
  for (std::uint32_t i = 0; i < tableEntries; ++i) {
    if (headerSize == kCoreHeaderSize) {
      const std::uint8_t* t = table + 3 * i;
      // Core entries are 3-byte blue, green, red triples, widened to quads.
      layout.colours[i] = {t[0], t[1], t[2], 0};
    } else {
      std::memcpy(&layout.colours[i], table + 4 * i, 4);
      layout.colours[i].reserved = 0;
    }
  }
  return layout;
}

}  // namespace gdi
