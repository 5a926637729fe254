/*
 * Drives the public GDI calls end to end: memory DCs with DIB sections or compatible bitmaps, the
 * selection and deletion rules, the window origin, the switch to a palette screen, and drawing
 * into a registered window surface. Results are checked by reading pixel bytes directly, through
 * the pointer from createDIBSection or through dibView. MemorySurface sets up and tears down a DC
 * with a selected 32-bit bitmap in the order the selection rules need.
 */
#include <gtest/gtest.h>

#include "dib_header_builder.h"
#include "gdi/gdi.h"

namespace {

using gditest::DibInfo;

// A memory DC with a top-down 32-bit DIB section selected.
struct MemorySurface {
  // Declared first, so the DC exists before the constructor body makes the section for it.
  gdi::Hdc dc = gdi::createCompatibleDC(0);
  void* bits = nullptr;
  gdi::Hbitmap bitmap;
  gdi::Hgdiobj previous;
  int width;

  MemorySurface(int w, int h, int bitCount = 32, std::vector<gdi::RgbQuad> colours = {}) : width(w) {
    // A negative height makes the section top down, so pixel(x, y) is word y * width + x with no
    // padding at 32 bits.
    bitmap = gdi::createDIBSection(dc, DibInfo(w, -h, bitCount, std::move(colours)).bytes().data(),
                                   gdi::kDibRgbColors, &bits, nullptr, 0);
    previous = gdi::selectObject(dc, bitmap);
  }
  ~MemorySurface() {
    // The bitmap leaves the DC first, since deleteObject refuses a selected bitmap.
    gdi::selectObject(dc, previous);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(dc);
  }
  std::uint32_t pixel(int x, int y) const { return static_cast<const std::uint32_t*>(bits)[y * width + x]; }
};

TEST(GdiObjects, AFreshMemoryDcDrawsInBlackAndWhite) {
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  const gdi::Hbitmap bitmap = gdi::createCompatibleBitmap(dc, 13, 2);
  const auto view = gdi::dibView(bitmap);
  ASSERT_TRUE(view);
  // The fresh DC holds the 1-bit stock bitmap, so this bitmap is 1-bit too, with a stride of 4
  // bytes for 13 pixels.
  EXPECT_EQ(1, view->bitCount);
  ASSERT_EQ(2u, view->colours.size());
  EXPECT_EQ(0, view->colours[0].red + view->colours[0].green + view->colours[0].blue);
  EXPECT_EQ(3 * 255, view->colours[1].red + view->colours[1].green + view->colours[1].blue);

  // White filled, then black on the right half: the bits are the colour indexes.
  const gdi::Hgdiobj previous = gdi::selectObject(dc, bitmap);
  const gdi::Hbrush white = gdi::getStockObject(gdi::kWhiteBrush);
  const gdi::Rect all{0, 0, 13, 2}, right{8, 0, 13, 1};
  gdi::fillRect(dc, &all, white);
  gdi::fillRect(dc, &right, gdi::getStockObject(gdi::kBlackBrush));
  EXPECT_EQ(0xFF, view->topRow[0]);
  EXPECT_EQ(0x00, view->topRow[1]);  // pixels 13-15 are row padding and stay 0
  // Row 1 lies outside the black rectangle: pixels 8-12 stay white in the top five bits, giving
  // 0xF8.
  EXPECT_EQ(0xF8, view->topRow[view->rowStep + 1]);
  gdi::selectObject(dc, previous);
  EXPECT_TRUE(gdi::deleteObject(bitmap));
  EXPECT_TRUE(gdi::deleteDC(dc));
}

TEST(GdiObjects, SelectionAndDeletionFollowOwnership) {
  MemorySurface surface(4, 4);
  const gdi::Hdc other = gdi::createCompatibleDC(0);
  EXPECT_EQ(0u, gdi::selectObject(other, surface.bitmap)) << "selected elsewhere";
  EXPECT_FALSE(gdi::deleteObject(surface.bitmap)) << "still selected";
  EXPECT_FALSE(gdi::deleteObject(gdi::getStockObject(gdi::kBlackBrush)));
  EXPECT_EQ(surface.bitmap, gdi::currentBitmap(surface.dc));
  const gdi::Hbrush brush = gdi::createSolidBrush(gdi::rgb(1, 2, 3));
  // Selecting a brush returns the DC's previous brush, the stock white it started with.
  EXPECT_EQ(gdi::getStockObject(gdi::kWhiteBrush), gdi::selectObject(surface.dc, brush));
  EXPECT_EQ(brush, gdi::selectObject(surface.dc, gdi::getStockObject(gdi::kWhiteBrush)));
  EXPECT_TRUE(gdi::deleteObject(brush));
  EXPECT_TRUE(gdi::deleteDC(other));

  // Invalid handles: refused, nothing written.
  const gdi::Hdc bogus = 0xDEAD0;
  gdi::Point origin{7, 7};
  const gdi::Rect rect{0, 0, 1, 1};
  EXPECT_EQ(0u, gdi::createCompatibleDC(bogus));
  EXPECT_EQ(0u, gdi::createCompatibleBitmap(bogus, 1, 1));
  EXPECT_EQ(0u, gdi::selectObject(bogus, surface.bitmap));
  EXPECT_EQ(0u, gdi::selectObject(surface.dc, bogus));
  EXPECT_FALSE(gdi::deleteDC(bogus));
  EXPECT_FALSE(gdi::deleteObject(bogus));
  EXPECT_EQ(0, gdi::fillRect(bogus, &rect, gdi::getStockObject(gdi::kBlackBrush)));
  EXPECT_EQ(0, gdi::fillRect(surface.dc, &rect, bogus));
  EXPECT_FALSE(gdi::getWindowOrgEx(bogus, &origin));
  EXPECT_EQ(7, origin.x);
  EXPECT_EQ(0, gdi::getDeviceCaps(bogus, gdi::kBitsPixel));
  EXPECT_FALSE(gdi::dibView(bogus));
  // bits first points elsewhere to show that a refused call clears it.
  void* bits = &origin;
  EXPECT_EQ(
      0u, gdi::createDIBSection(0, DibInfo(0, 4, 32).bytes().data(), gdi::kDibRgbColors, &bits, nullptr, 0));
  EXPECT_EQ(nullptr, bits);
}

TEST(GdiObjects, TheWindowOriginShiftsEveryDrawing) {
  MemorySurface surface(4, 4);
  const gdi::Rect all{0, 0, 4, 4};
  gdi::fillRect(surface.dc, &all, gdi::getStockObject(gdi::kWhiteBrush));
  gdi::Point previous{9, 9};
  ASSERT_TRUE(gdi::setWindowOrgEx(surface.dc, 2, 1, &previous));
  EXPECT_EQ(0, previous.x);
  const gdi::Rect logical{2, 1, 3, 2};  // device (0, 0)
  gdi::fillRect(surface.dc, &logical, gdi::getStockObject(gdi::kBlackBrush));
  EXPECT_EQ(0u, surface.pixel(0, 0));
  // Device (2, 1) was outside the black rectangle and keeps its white.
  EXPECT_EQ(0xFFFFFFu, surface.pixel(2, 1));
  gdi::Point now{};
  gdi::getWindowOrgEx(surface.dc, &now);
  EXPECT_EQ(2, now.x);
  EXPECT_EQ(1, now.y);
  EXPECT_TRUE(gdi::invertRect(surface.dc, &logical));
  // Black inverts to white; the mask ignores the unused byte.
  EXPECT_EQ(0xFFFFFFu, surface.pixel(0, 0) & 0xFFFFFF);
}

TEST(GdiObjects, TheScreenCanBecomeAPaletteDevice) {
  const gdi::Hdc screen = gdi::getDC(0);
  gdi::PaletteEntry entries[256];
  EXPECT_EQ(32, gdi::getDeviceCaps(screen, gdi::kBitsPixel));
  EXPECT_EQ(0, gdi::getDeviceCaps(screen, gdi::kRasterCaps) & gdi::kRcPalette);
  EXPECT_EQ(0u, gdi::getSystemPaletteEntries(screen, 0, 256, entries));

  std::vector<gdi::PaletteEntry> palette(256, {1, 2, 3, 0});
  palette[255] = {0xAB, 0xCD, 0xEF, 0};
  gdi::setScreenPaletteDevice(true, palette);
  EXPECT_EQ(8, gdi::getDeviceCaps(screen, gdi::kBitsPixel));
  EXPECT_NE(0, gdi::getDeviceCaps(screen, gdi::kRasterCaps) & gdi::kRcPalette);
  EXPECT_EQ(256u, gdi::getSystemPaletteEntries(screen, 0, 256, entries));
  EXPECT_EQ(0xEF, entries[255].blue);
  // Asking for 10 entries from 250 gives only the 6 entries up to 255.
  EXPECT_EQ(6u, gdi::getSystemPaletteEntries(screen, 250, 10, entries));
  const auto view = gdi::dibView(gdi::createCompatibleBitmap(screen, 2, 2));
  ASSERT_TRUE(view);
  EXPECT_EQ(8, view->bitCount);
  // The palette's red of 0xAB lands in the table's red field.
  EXPECT_EQ(0xAB, view->colours[255].red);
  // The screen settings are shared by the whole process, so the test puts them back.
  gdi::setScreenPaletteDevice(false);
  EXPECT_EQ(32, gdi::getDeviceCaps(screen, gdi::kBitsPixel));
  EXPECT_EQ(1, gdi::releaseDC(0, screen));
}

TEST(GdiObjects, AWindowDcDrawsIntoItsRegisteredSurface) {
  std::vector<std::uint32_t> pixels(3 * 2, 0x123456);
  const gdi::Hwnd window = 0x4242;
  // 3 x 2 pixels with 12 bytes per row.
  gdi::registerWindowSurface(window, {reinterpret_cast<std::uint8_t*>(pixels.data()), 3, 2, 12});
  const gdi::Hdc dc = gdi::getDC(window);
  const gdi::Rect rect{1, 1, 5, 5};
  // The rectangle is clipped to the 3 x 2 surface: only row 1, columns 1 and 2, which are words 4
  // and 5.
  EXPECT_EQ(1, gdi::fillRect(dc, &rect, gdi::createSolidBrush(gdi::rgb(0x11, 0x22, 0x33))));
  EXPECT_EQ(0x112233u, pixels[4]);
  EXPECT_EQ(0x112233u, pixels[5]);
  EXPECT_EQ(0x123456u, pixels[3]);
  // A mismatched window is refused, and the DC stays in place for the proper release.
  EXPECT_EQ(0, gdi::releaseDC(window + 1, dc));
  EXPECT_EQ(1, gdi::releaseDC(window, dc));
  gdi::unregisterWindowSurface(window);
}

}  // namespace
