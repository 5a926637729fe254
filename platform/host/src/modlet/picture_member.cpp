/*
 * Reads an image file and turns it into a packed device-independent bitmap: a header, a colour
 * table and bottom-up pixel rows in one byte buffer. Transparent areas are first laid over white.
 * The distinct colours are then counted, stopping at 257. A picture of only black and white
 * becomes a 1-bit bitmap. Up to 256 colours become an 8-bit bitmap with their exact values, and
 * more are left for Qt to reduce to 256.
 */
#include "host/picture_member.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "gdi/gdi.h"

namespace host {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The picture laid on white, fully opaque.
QImage onWhite(const QImage& image) {
  // ARGB32 keeps each pixel in one QRgb word, so rows can be walked as QRgb arrays and rewritten
  // in place.
  QImage flat = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < flat.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(flat.scanLine(y));
    for (int x = 0; x < flat.width(); ++x) {
      const int a = qAlpha(row[x]);
      // Mixes each channel with white by alpha. For example, black at a=128 gives (0 +
      // 255*127)/255 = 127. A fully opaque pixel keeps its value and a fully transparent one
      // becomes 255.
      const auto blend = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
      row[x] = qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
    }
  }
  return flat;
}

// The picture's colours in the order they first appear, at most `limit` + 1 of them.
QList<QRgb> coloursOf(const QImage& flat, qsizetype limit) {
  QList<QRgb> colours;
  std::unordered_set<QRgb> seen;
  for (int y = 0; y < flat.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    for (int x = 0; x < flat.width(); ++x) {
      // insert reports false for a colour already seen, so each colour is appended once, in
      // first-seen order.
      if (!seen.insert(row[x]).second) continue;
      colours.append(row[x]);
      // Stops on the first colour past the limit, so a returned size of limit + 1 means "more than
      // limit".
      if (colours.size() > limit) return colours;
    }
  }
  return colours;
}

std::vector<std::uint8_t> packedDib(const QImage& indexed, int bitCount) {
  const QList<QRgb> colours = indexed.colorTable();
  const int width = indexed.width(), height = indexed.height();
  // Rows are padded to whole 32-bit words. Width 10 at 8 bits gives (80+31)/32*4 = 12 bytes, and
  // at 1 bit gives (10+31)/32*4 = 4 bytes.
  const std::size_t rowBytes = std::size_t(width * bitCount + 31) / 32 * 4;
  const std::size_t tableBytes = std::size_t(colours.size()) * sizeof(gdi::RgbQuad);
  // The vector starts zeroed, which the 1-bit case relies on: only set bits are ORed in, and
  // padding stays zero.
  std::vector<std::uint8_t> dib(sizeof(gdi::BitmapInfoHeader) + tableBytes + rowBytes * std::size_t(height));
  const gdi::BitmapInfoHeader header{sizeof header,
                                     width,
                                     height,
                                     1,
                                     std::uint16_t(bitCount),
                                     gdi::kBiRgb,
                                     std::uint32_t(rowBytes * std::size_t(height)),
                                     0,
                                     0,
                                     std::uint32_t(colours.size()),
                                     0};
  std::memcpy(dib.data(), &header, sizeof header);
  auto* table = reinterpret_cast<gdi::RgbQuad*>(dib.data() + sizeof header);
  for (qsizetype i = 0; i < colours.size(); ++i)
    table[i] = {std::uint8_t(qBlue(colours[i])), std::uint8_t(qGreen(colours[i])),
                std::uint8_t(qRed(colours[i])), 0};
  std::uint8_t* bits = dib.data() + sizeof header + tableBytes;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so image row 0 lands in the last stored row.
    std::uint8_t* row = bits + std::size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const int index = indexed.pixelIndex(x, y);
      if (bitCount == 8)
        row[x] = std::uint8_t(index);
      else if (index)
        row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return dib;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PackedDibFromImageFile(const std::string& path) {
  QImage image;
  if (!image.load(QString::fromStdString(path)) || image.isNull()) return std::nullopt;
  const QImage flat = onWhite(image);
  const QList<QRgb> colours = coloursOf(flat, 256);
  if (std::all_of(colours.begin(), colours.end(), [](QRgb c) { return c == kBlack || c == kWhite; })) {
    // Index 0 black, 1 white, whatever order the file kept its colours in.
    return packedDib(flat.convertToFormat(QImage::Format_Mono, {kBlack, kWhite}, Qt::ThresholdDither), 1);
  }
  // Up to 256 colours keep their exact values; more are reduced by Qt.
  if (colours.size() <= 256)
    return packedDib(flat.convertToFormat(QImage::Format_Indexed8, colours, Qt::AvoidDither), 8);
  // Here colours holds 257 entries, so Qt picks the 256-entry table itself.
  return packedDib(flat.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither), 8);
}

}  // namespace host
