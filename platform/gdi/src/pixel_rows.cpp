/*
 * Converts rows of DIB pixels of 1, 4, 8, 16, 24 or 32 bits to and from 0x00RRGGBB colours.
 * readRow gathers any chosen columns of a source row into colours. writeRow stores a run of
 * colours from one column on, going through NearestIndex for the indexed formats. fillRow repeats
 * one colour through writeRow, while invertRow flips stored bits directly without converting them
 * to colours.
 */
#include "pixel_rows.h"

#include <climits>
#include <cstring>

namespace gdi {

namespace {

Bgrx expand555(std::uint16_t v) {
  // Widens five bits to eight by repeating the top bits below them: 31 becomes 248 | 7 = 255, and
  // 16 becomes 128 | 4 = 132.
  auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
  return Bgrx(five(v & 0x1F)) | Bgrx(five(v >> 5 & 0x1F)) << 8 | Bgrx(five(v >> 10 & 0x1F)) << 16;
}

std::uint16_t pack555(Bgrx c) {
  // Keeps the top five bits of each channel with blue lowest, so the result's top bit is 0.
  return std::uint16_t((c >> 3 & 0x1F) | (c >> 11 & 0x1F) << 5 | (c >> 19 & 0x1F) << 10);
}

Bgrx tableColour(const std::vector<RgbQuad>& colours, unsigned index) {
  // An index past the end of the table reads as black.
  return index < colours.size() ? bgrxOf(colours[index]) : 0;
}

// The nearest colour of a table, remembering the last answer (runs of one colour are common).
class NearestIndex {
 public:
  explicit NearestIndex(const std::vector<RgbQuad>* colours) : colours_(colours) {}
  unsigned operator()(Bgrx c) {
    // The starting lastColour_ has the unused byte set, which no colour from bgrxOf or readRow
    // carries, so the first call always searches.
    if (c == lastColour_) return lastIndex_;
    unsigned best = 0;
    int bestDistance = INT_MAX;
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    for (unsigned i = 0; colours_ && i < colours_->size(); ++i) {
      const RgbQuad& q = (*colours_)[i];
      const int dr = q.red - r, dg = q.green - g, db = q.blue - b;
      const int distance = dr * dr + dg * dg + db * db;
      // Strict less-than keeps the first of equally near entries; a null or empty table gives
      // index 0.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
        if (distance == 0) break;
      }
    }
    lastColour_ = c;
    lastIndex_ = best;
    return best;
  }

 private:
  const std::vector<RgbQuad>* colours_;
  Bgrx lastColour_ = 0xFFFFFFFF;
  unsigned lastIndex_ = 0;
};

void putIndex(std::uint8_t* row, int x, int bitCount, unsigned index) {
  if (bitCount == 8) {
    row[x] = std::uint8_t(index);
    return;
  }
  const int perByte = 8 / bitCount;
  // The leftmost pixel sits in the high bits: 1-bit x = 3 gives shift 4 and mask 0x10, while 4-bit
  // x = 1 gives shift 0 and mask 0x0F.
  const int shift = (perByte - 1 - x % perByte) * bitCount;
  const unsigned mask = ((1u << bitCount) - 1) << shift;
  std::uint8_t& byte = row[x / perByte];
  byte = std::uint8_t((byte & ~mask) | ((index << shift) & mask));
}

}  // namespace

void readRow(const std::uint8_t* row, int bitCount, const std::vector<RgbQuad>& colours, const int* columns,
             int count, Bgrx* out) {
  // A bit count outside these six leaves out untouched.
  switch (bitCount) {
    case 32:
      for (int i = 0; i < count; ++i) {
        std::memcpy(&out[i], row + 4 * columns[i], 4);
        // Drops the unused fourth byte.
        out[i] &= 0x00FFFFFF;
      }
      break;
    case 24:
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 3 * columns[i];
        out[i] = Bgrx(p[0]) | Bgrx(p[1]) << 8 | Bgrx(p[2]) << 16;
      }
      break;
    case 16:
      for (int i = 0; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * columns[i], 2);
        out[i] = expand555(v);
      }
      break;
    case 8:
      for (int i = 0; i < count; ++i) out[i] = tableColour(colours, row[columns[i]]);
      break;
    case 4:
      for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = row[columns[i] / 2];
        // Even columns are the high nibble.
        out[i] = tableColour(colours, columns[i] % 2 ? byte & 0x0F : byte >> 4);
      }
      break;
    case 1:
      for (int i = 0; i < count; ++i)
        out[i] = tableColour(colours, row[columns[i] / 8] >> (7 - columns[i] % 8) & 1);
      break;
  }
}

void writeRow(const PixelTarget& target, std::uint8_t* row, int x, const Bgrx* colours, int count) {
  switch (target.bitCount) {
    case 32:
      // Copies each whole value, unused byte included.
      std::memcpy(row + 4 * x, colours, std::size_t(count) * 4);
      break;
    case 24:
      for (int i = 0; i < count; ++i) {
        std::uint8_t* p = row + 3 * (x + i);
        p[0] = std::uint8_t(colours[i]);
        p[1] = std::uint8_t(colours[i] >> 8);
        p[2] = std::uint8_t(colours[i] >> 16);
      }
      break;
    case 16:
      for (int i = 0; i < count; ++i) {
        const std::uint16_t v = pack555(colours[i]);
        std::memcpy(row + 2 * (x + i), &v, 2);
      }
      break;
    default: {
      // Indexed targets of 1, 4 or 8 bits; the nearest-colour cache lasts for this one call.
      NearestIndex nearest(target.colours);
      for (int i = 0; i < count; ++i) putIndex(row, x + i, target.bitCount, nearest(colours[i]));
    }
  }
}

void fillRow(const PixelTarget& target, std::uint8_t* row, int x, Bgrx colour, int count) {
  std::vector<Bgrx> run(std::size_t(count), colour);
  writeRow(target, row, x, run.data(), count);
}

void invertRow(const PixelTarget& target, std::uint8_t* row, int x, int count) {
  const int bits = target.bitCount;
  if (bits >= 8) {
    const int bytes = bits / 8;
    for (int i = x * bytes; i < (x + count) * bytes; ++i) {
      // The unused fourth byte of a 32-bit pixel stays as it is.
      if (bits == 32 && i % 4 == 3) continue;
      row[i] = std::uint8_t(~row[i]);
    }
    if (bits == 16)
      for (int i = x; i < x + count; ++i) row[2 * i + 1] &= 0x7F;  // the spare bit of 5-5-5
    return;
  }
  const int perByte = 8 / bits;
  for (int i = x; i < x + count; ++i) {
    const int shift = (perByte - 1 - i % perByte) * bits;
    // XOR with the pixel's mask flips every bit of its index.
    row[i / perByte] ^= std::uint8_t(((1u << bits) - 1) << shift);
  }
}

}  // namespace gdi
