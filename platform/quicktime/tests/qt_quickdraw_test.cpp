/*
 * Checks QuickDraw rectangle arithmetic and painting into a GWorld built over a DIB. The painting
 * tests draw into the world and then read the DIB's bytes directly, at 8, 16 and 32 bits,
 * including bottom-up row order. The last checks cover a rejected bitmap and the main device's
 * colour table and seeds.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "quicktime/memory.h"
#include "quicktime/quickdraw.h"
#include "world_over_dib.h"

namespace {

using qt::testing::WorldOverDib;

TEST(QtCoreQuickDraw, RectangleArithmetic) {
  qt::Rect r;
  qt::macSetRect(&r, 0, 0, 10, 10);
  EXPECT_EQ((qt::Rect{0, 0, 10, 10}), r);
  // Each row gives two rectangles, whether they intersect, their intersection and their union.
  struct Row {
    qt::Rect a, b;
    bool meet;
    qt::Rect common, both;
  };
  // clang-format off
  const Row rows[] = {
    {{0, 0, 10, 10}, {5, 5, 20, 20},  true,  {5, 5, 10, 10}, {0, 0, 20, 20}},
    {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0},   {0, 0, 20, 10}},  // edges touch only
    {{0, 0, 10, 10}, {2, 3, 4, 5},    true,  {2, 3, 4, 5},   {0, 0, 10, 10}},
    {{0, 0, 0, 0},   {2, 3, 4, 5},    false, {0, 0, 0, 0},   {2, 3, 4, 5}},    // empty joins nothing
  };
  // clang-format on
  for (const Row& row : rows) {
    qt::Rect common, both;
    EXPECT_EQ(row.meet, qt::sectRect(&row.a, &row.b, &common));
    EXPECT_EQ(row.common, common);
    qt::unionRect(&row.a, &row.b, &both);
    EXPECT_EQ(row.both, both);
  }
  qt::offsetRect(&r, 5, -2);
  // The offset shows the field order: the horizontal 5 moves the second and fourth values, and the
  // vertical -2 moves the first and third.
  EXPECT_EQ((qt::Rect{-2, 5, 8, 15}), r);
  EXPECT_TRUE(qt::ptInRect({-2, 5}, &r));
  // The bottom edge is not inside the rectangle.
  EXPECT_FALSE(qt::ptInRect({8, 5}, &r));
  qt::insetRect(&r, 6, 0);
  // An inset of 6 on each side gives left 11 and right 9, so the rectangle is empty.
  EXPECT_TRUE(qt::emptyRect(&r));
}

TEST(QtCoreQuickDraw, PaintingOnAWorldLandsInTheDibBytes) {
  const std::size_t live = qt::liveHandleCount();
  for (int depth : {8, 16, 32}) {
    WorldOverDib dib(4, 3, depth);  // bottom-up rows: the top row is stored last
    ASSERT_NE(nullptr, dib.world);
    EXPECT_EQ(depth, qt::getPortPixelDepth(dib.world));
    const qt::PixMapHandle pixels = qt::getGWorldPixMap(dib.world);
    ASSERT_TRUE(qt::lockPixels(pixels));
    // The stride is width 4 times the bytes per pixel.
    const long stride = depth == 8 ? 4 : depth == 16 ? 8 : 16;
    // The negative row bytes and a base address at the last stored row (2 strides in, for 3 rows)
    // expose the bottom-up DIB as a top-down pixmap.
    EXPECT_EQ(-stride, qt::getPixRowBytes(pixels));
    EXPECT_EQ(static_cast<char*>(dib.bits) + 2 * stride, qt::getPixBaseAddr(pixels));

    qt::CGrafPtr savedPort;
    qt::GDHandle savedDevice;
    // The current port and device are saved and restored around the drawing, so the later tests do
    // not draw into this world.
    qt::getGWorld(&savedPort, &savedDevice);
    qt::setGWorld(dib.world, nullptr);
    const qt::RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    qt::rgbForeColor(&white);
    // This is the top row, first two pixels.
    const qt::Rect topLeft{0, 0, 1, 2};
    qt::paintRect(&topLeft);
    qt::setGWorld(savedPort, savedDevice);

    const auto* top = reinterpret_cast<const std::uint8_t*>(qt::getPixBaseAddr(pixels));
    const auto* bottom = static_cast<const std::uint8_t*>(dib.bits);
    const int bytes = depth / 8;
    // At 8 bits only the first byte is compared, and at 32 bits only three bytes, so the fourth
    // byte is not checked.
    const std::uint8_t whitePixel[3] = {0xFF, depth == 16 ? std::uint8_t(0x7F) : std::uint8_t(0xFF), 0xFF};
    EXPECT_EQ(0, std::memcmp(top, whitePixel, std::size_t(bytes == 4 ? 3 : bytes))) << depth;
    EXPECT_EQ(0, std::memcmp(top + bytes, whitePixel, std::size_t(bytes == 4 ? 3 : bytes))) << depth;
    EXPECT_EQ(0, top[2 * bytes]) << depth << ": third pixel untouched";
    EXPECT_EQ(0, bottom[0]) << depth << ": bottom row untouched";
    qt::unlockPixels(pixels);
  }
  // Creating, locking and destroying each world leaves no handles live.
  EXPECT_EQ(live, qt::liveHandleCount());
}

TEST(QtCoreQuickDraw, EraseAndInvertUseTheBackgroundAndEveryBit) {
  WorldOverDib dib(2, -1, 32);
  qt::setGWorld(dib.world, nullptr);
  const qt::RGBColor grey{0x1200, 0x3400, 0x5600};
  qt::rgbBackColor(&grey);
  const qt::Rect all{0, 0, 1, 2}, first{0, 0, 1, 1};
  qt::eraseRect(&all);
  qt::invertRect(&first);
  qt::setGWorld(nullptr, nullptr);
  const auto* pixels = static_cast<const std::uint32_t*>(dib.bits);
  // 0x12, 0x34 and 0x56 are the high bytes of each 16-bit component, and the mask ignores the top
  // byte.
  EXPECT_EQ(0x123456u, pixels[1] & 0xFFFFFF);
  // Inverting flips every colour bit: 0xFFFFFF xor 0x123456.
  EXPECT_EQ(0xEDCBA9u, pixels[0] & 0xFFFFFF);
}

TEST(QtCoreQuickDraw, WorldsNeedAValidBitmapAndNoExtras) {
  // Starts non-null so the test proves that failure writes null.
  qt::GWorldPtr world = reinterpret_cast<qt::GWorldPtr>(1);
  EXPECT_EQ(qt::kParamErr,
            qt::newGWorldFromHBITMAP(&world, nullptr, nullptr, 0, reinterpret_cast<void*>(0xBAD0), nullptr));
  EXPECT_EQ(nullptr, world);
  qt::paintRect(nullptr);  // no port: nothing happens
}

TEST(QtCoreQuickDraw, TheMainDeviceHasA256ColourTableAndSeedsChange) {
  const qt::GDHandle device = qt::getMainDevice();
  ASSERT_NE(nullptr, device);
  EXPECT_EQ(device, qt::getMainDevice());
  const qt::PixMapHandle pixels = (*device)->gdPMap;
  EXPECT_EQ(32, qt::getPixDepth(pixels));
  const qt::CTabHandle table = (*pixels)->pmTable;
  ASSERT_NE(nullptr, table);
  // 255 is the highest index of a 256-entry table.
  EXPECT_EQ(255, (*table)->ctSize);
  const std::int32_t seed = (*table)->ctSeed;
  qt::ctabChanged(table);
  EXPECT_NE(seed, (*table)->ctSeed);
  const std::int32_t next = qt::getCTSeed();
  // Each call hands out a larger seed.
  EXPECT_LT(next, qt::getCTSeed());
  EXPECT_GE(next, 1024);
}

}  // namespace
