// The library's resources: the two 16 x 16 icon bitmaps the registration hands the host, each a
// 40-byte header, a 256-entry colour table and 256 pixels (rows bottom-up), then two zero bytes
// that make the resource the 1,322 bytes the host's registry keeps for an icon.
#include <array>
#include <cstdint>

#include <host/resources.h>

#include "frame/registration.h"

namespace cinebox {

namespace {

constexpr int kSide = 16;
constexpr std::size_t kHeaderSize = 40, kTableSize = 256 * 4, kPixelsSize = kSide * kSide, kTrailer = 2;
constexpr std::size_t kIconSize = kHeaderSize + kTableSize + kPixelsSize + kTrailer;
static_assert(kIconSize == 1322);

// A film frame with sky, sun and hills. K black, W white, B sky, Y sun, G hills.
constexpr const char* kArtwork[kSide] = {
    "KKKKKKKKKKKKKKKK", "KWKKWKKWKKWKKWKK", "KKKKKKKKKKKKKKKK", "KBBBBBBBBBBBBBBK",
    "KBBBBBBBBBBYYBBK", "KBBBBBBBBBYYYYBK", "KBBBBBBBBBYYYYBK", "KBBBBBBBBBBYYBBK",
    "KBBBBGBBBBBBBBBK", "KBBBGGGBBBBBBBBK", "KBBGGGGGBBBGBBBK", "KGGGGGGGGBGGGGGK",
    "KGGGGGGGGGGGGGGK", "KKKKKKKKKKKKKKKK", "KWKKWKKWKKWKKWKK", "KKKKKKKKKKKKKKKK",
};

struct Ink {
  char letter;
  std::uint8_t index;
  std::uint8_t red, green, blue;
};

constexpr std::array<Ink, 5> kColourInks = {{{'K', 0, 0, 0, 0},
                                             {'W', 1, 255, 255, 255},
                                             {'B', 2, 80, 140, 230},
                                             {'Y', 3, 250, 210, 40},
                                             {'G', 4, 40, 150, 60}}};
// Black and white: the sky turns white, sun and hills black.
constexpr std::array<Ink, 5> kBlackAndWhiteInks = {{{'K', 0, 0, 0, 0},
                                                    {'W', 1, 255, 255, 255},
                                                    {'B', 1, 255, 255, 255},
                                                    {'Y', 0, 0, 0, 0},
                                                    {'G', 0, 0, 0, 0}}};

constexpr void putWord(std::array<std::uint8_t, kIconSize>& out, std::size_t at, std::uint32_t value,
                       int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

constexpr std::array<std::uint8_t, kIconSize> icon(const std::array<Ink, 5>& inks) {
  std::array<std::uint8_t, kIconSize> out{};
  putWord(out, 0, kHeaderSize, 4);
  putWord(out, 4, kSide, 4);
  putWord(out, 8, kSide, 4);  // positive: rows bottom-up
  putWord(out, 12, 1, 2);
  putWord(out, 14, 8, 2);
  putWord(out, 20, kPixelsSize, 4);
  for (const Ink& ink : inks) {
    const std::size_t entry = kHeaderSize + 4 * ink.index;
    out[entry] = ink.blue;
    out[entry + 1] = ink.green;
    out[entry + 2] = ink.red;
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t index = 0;
      for (const Ink& ink : inks)
        if (ink.letter == kArtwork[y][x]) index = ink.index;
      out[kHeaderSize + kTableSize + std::size_t(kSide - 1 - y) * kSide + std::size_t(x)] = index;
    }
  return out;
}

constexpr std::array<std::uint8_t, kIconSize> kColourIcon = icon(kColourInks);
constexpr std::array<std::uint8_t, kIconSize> kBlackAndWhiteIcon = icon(kBlackAndWhiteInks);

const host::ResourceEntry kEntries[] = {
    {kBitmapResourceType, "QTMLMODLETCOLORICON", kColourIcon.data(), std::uint32_t(kIconSize)},
    {kBitmapResourceType, "QTMLMODLETBWICON", kBlackAndWhiteIcon.data(), std::uint32_t(kIconSize)},
};

}  // namespace

}  // namespace cinebox

extern const host::ResourceTable ResourceTable;
const host::ResourceTable ResourceTable = {sizeof cinebox::kEntries / sizeof cinebox::kEntries[0],
                                           cinebox::kEntries};
