// StretchDIBits from every source depth onto 32 bits: exact 1:1 and 2:1 copies, and golden images of
// an uneven scale. Set ORABEL_UPDATE_GOLDEN=1 to rewrite the golden images after a deliberate change.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include "dib_header_builder.h"
#include "gdi/gdi.h"

namespace {

using gditest::DibInfo;

// Colours every depth can hold exactly (5-bit components expand to these values).
const std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x848484};

// A width of 5 leaves part-filled bytes at 1 and 4 bits and padded rows at 8, 16 and 24 bits
// (strides 8, 12 and 16 bytes); only 32 bits has no padding.
constexpr int kSourceWidth = 5, kSourceHeight = 3;

// The colour of source pixel (x, y), row 0 at the top.
std::uint32_t sourceColour(int bits, int x, int y) {
  // Pixel (3, 1) takes index 5, grey 0x848484, at every depth but 1 bit, where 5 % 2 picks white.
  return kColours[(x + 2 * y) % (bits == 1 ? 2 : 6)];
}

// A source image in one depth: its header block and its bits.
struct Source {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

// A negative height in the header makes the image top-down; otherwise source row 0 is stored last
// in memory.
Source makeSource(int bits, bool topDown) {
  std::vector<gdi::RgbQuad> table;
  // Only the depths up to 8 bits get a colour table, with entries in blue, green, red, zero order.
  if (bits <= 8)
    for (int i = 0; i < (bits == 1 ? 2 : 6); ++i)
      table.push_back(
          {std::uint8_t(kColours[i]), std::uint8_t(kColours[i] >> 8), std::uint8_t(kColours[i] >> 16), 0});
  const DibInfo info(kSourceWidth, topDown ? -kSourceHeight : kSourceHeight, bits, table);
  // Rows are rounded up to whole 32-bit words: at 4 bits, (20 + 31) / 32 * 4 gives 4 bytes.
  const std::size_t stride = (kSourceWidth * bits + 31) / 32 * 4;
  // The bits start zeroed, which the 1- and 4-bit cases rely on because they OR their indexes in.
  Source source{info.bytes(), std::vector<std::uint8_t>(stride * kSourceHeight)};
  for (int y = 0; y < kSourceHeight; ++y) {
    std::uint8_t* row = source.bits.data() + stride * (topDown ? y : kSourceHeight - 1 - y);
    for (int x = 0; x < kSourceWidth; ++x) {
      const std::uint32_t c = sourceColour(bits, x, y);
      // The same index sourceColour uses, so each pixel's table entry holds its expected colour.
      const int index = (x + 2 * y) % (bits == 1 ? 2 : 6);
      switch (bits) {
        case 1:
          // The most significant bit comes first: x = 0 goes to bit 7.
          row[x / 8] |= std::uint8_t(index << (7 - x % 8));
          break;
        case 4:
          // The even pixel of each byte takes the high nibble.
          row[x / 2] |= std::uint8_t(x % 2 ? index : index << 4);
          break;
        case 8:
          row[x] = std::uint8_t(index);
          break;
        case 16: {
          // 5-5-5 packing with blue lowest and red at bits 10-14; 0x84 keeps 16, which expands
          // back to 0x84 as 16 << 3 | 16 >> 2.
          const std::uint16_t v =
              std::uint16_t((c & 0xFF) >> 3 | ((c >> 8 & 0xFF) >> 3) << 5 | ((c >> 16) >> 3) << 10);
          std::memcpy(row + 2 * x, &v, 2);
          break;
        }
        case 24:
          // 24-bit pixels are stored blue, green, red.
          row[3 * x] = std::uint8_t(c);
          row[3 * x + 1] = std::uint8_t(c >> 8);
          row[3 * x + 2] = std::uint8_t(c >> 16);
          break;
        case 32:
          std::memcpy(row + 4 * x, &c, 4);
          break;
      }
    }
  }
  return source;
}

// A white 32-bit target with its memory DC.
struct Target {
  int width, height;
  // Initialised before the constructor body, which needs it to make the section.
  gdi::Hdc dc = gdi::createCompatibleDC(0);
  void* bits = nullptr;
  gdi::Hbitmap bitmap;
  gdi::Hgdiobj previous;

  Target(int w, int h) : width(w), height(h) {
    bitmap =
        gdi::createDIBSection(dc, DibInfo(w, -h, 32).bytes().data(), gdi::kDibRgbColors, &bits, nullptr, 0);
    previous = gdi::selectObject(dc, bitmap);
    const gdi::Rect all{0, 0, w, h};
    // Untouched pixels read 0xFFFFFF, which the outside checks depend on.
    gdi::fillRect(dc, &all, gdi::getStockObject(gdi::kWhiteBrush));
  }
  // The old bitmap goes back into the DC before the section is deleted.
  ~Target() {
    gdi::selectObject(dc, previous);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(dc);
  }
  std::uint32_t pixel(int x, int y) const {
    // The top byte is masked off, so only the colour is compared.
    return static_cast<const std::uint32_t*>(bits)[y * width + x] & 0xFFFFFF;
  }
  QImage image() const {
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      std::memcpy(out.scanLine(y), static_cast<const std::uint8_t*>(bits) + 4 * width * y, 4 * width);
    return out;
  }
};

const int kDepths[] = {1, 4, 8, 16, 24, 32};

TEST(GdiStretchDIBits, OneToOneAndTwoToOneCopyEveryDepthExactly) {
  for (int bits : kDepths)
    for (bool topDown : {false, true}) {
      const Source source = makeSource(bits, topDown);
      Target target(16, 10);
      // Success is the number of scan lines copied, 3 here.
      ASSERT_EQ(kSourceHeight, gdi::stretchDIBits(target.dc, 0, 0, 5, 3, 0, 0, 5, 3, source.bits.data(),
                                                  source.info.data(), gdi::kDibRgbColors, gdi::kSrcCopy));
      ASSERT_EQ(kSourceHeight, gdi::stretchDIBits(target.dc, 6, 4, 10, 6, 0, 0, 5, 3, source.bits.data(),
                                                  source.info.data(), gdi::kDibRgbColors, gdi::kSrcCopy));
      for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) {
          EXPECT_EQ(sourceColour(bits, x, y), target.pixel(x, y)) << bits << " bpp at " << x << "," << y;
          // Checks the bottom-right pixel of each 2 x 2 block the 2:1 copy makes from one source
          // pixel.
          EXPECT_EQ(sourceColour(bits, x, y), target.pixel(6 + 2 * x + 1, 4 + 2 * y + 1))
              << bits << " bpp 2:1";
        }
      // (5, 0) lies between the 1:1 copy, ending at x = 4, and the 2:1 copy, starting at x = 6.
      EXPECT_EQ(0xFFFFFFu, target.pixel(5, 0)) << "nothing outside the destination";
    }
}

TEST(GdiStretchDIBits, UnevenScalesMatchTheGoldenImages) {
  for (int bits : kDepths) {
    const Source source = makeSource(bits, false);
    Target target(12, 9);
    // Enlarged onto 7 x 5 from (1, 1), and the middle column 1 x 3 shrunk into 1 x 2 from (9, 1).
    gdi::stretchDIBits(target.dc, 1, 1, 7, 5, 0, 0, 5, 3, source.bits.data(), source.info.data(),
                       gdi::kDibRgbColors, gdi::kSrcCopy);
    gdi::stretchDIBits(target.dc, 9, 1, 1, 2, 2, 0, 1, 3, source.bits.data(), source.info.data(),
                       gdi::kDibRgbColors, gdi::kSrcCopy);
    const QString golden = QString(ORABEL_TEST_DATA_DIR) + QString("/stretch_%1bpp.png").arg(bits);
    // Any value writes the image first, so that run compares it with itself.
    if (std::getenv("ORABEL_UPDATE_GOLDEN")) target.image().save(golden);
    // Converted to RGB32 so the comparison holds whatever format the PNG loads as.
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    // A missing golden image fails here rather than as a mismatch.
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    EXPECT_EQ(expected, target.image()) << bits << " bpp";
  }
}

TEST(GdiStretchDIBits, RefusesWhatItCannotDo) {
  const Source source = makeSource(8, false);
  Target target(4, 4);
  struct Row {
    const char* what;
    int w, h;
    std::uint32_t usage, rop;
  };
  // clang-format off
  const Row rows[] = {
    {"mirrored",        -5,  3, gdi::kDibRgbColors, gdi::kSrcCopy},
    {"empty",            5,  0, gdi::kDibRgbColors, gdi::kSrcCopy},
    {"palette indexes",  5,  3, 1,                  gdi::kSrcCopy},
    {"other raster op",  5,  3, gdi::kDibRgbColors, 0x00EE0086},
  };
  // clang-format on
  for (const Row& row : rows)
    EXPECT_EQ(0, gdi::stretchDIBits(target.dc, 0, 0, 4, 4, 0, 0, row.w, row.h, source.bits.data(),
                                    source.info.data(), row.usage, row.rop))
        << row.what;
  // Null bits are refused.
  EXPECT_EQ(0, gdi::stretchDIBits(target.dc, 0, 0, 4, 4, 0, 0, 5, 3, nullptr, source.info.data(), 0,
                                  gdi::kSrcCopy));
  // A source rectangle reaching past the image reads nothing outside it.
  EXPECT_EQ(3, gdi::stretchDIBits(target.dc, 0, 0, 4, 4, 3, 0, 4, 3, source.bits.data(), source.info.data(),
                                  gdi::kDibRgbColors, gdi::kSrcCopy));
  // Destination column 3 maps to source column 6, past the 5-pixel image, so it stays white.
  EXPECT_EQ(0xFFFFFFu, target.pixel(3, 0));
}

}  // namespace
