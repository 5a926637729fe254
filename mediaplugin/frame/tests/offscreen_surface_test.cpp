/*
 * Tests the plug-in's offscreen surfaces. CreateSurface and CreateCompatibleSurface allocate a
 * record, a bitmap header with its colour table and the host's image of the pixels, plus a
 * QuickTime graphics world when kSurfaceGraphicsWorld is asked for. DestroySurface gives all of it
 * back. The tests read the header and colour table after creation, paint with FillSurface and copy
 * out with CopySurfaceToBitmap. They check that every failure and every destroy leaves the host's
 * count of live blocks as it was. The last test covers ApplyPaletteToQuickTime writing into
 * QuickTime's main screen colour table.
 */
#include "frame/offscreen_surface.h"

#include <cstring>

#include <quicktime/memory.h>

#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

struct OffscreenSurfaceTest : CineboxHost {
  void SetUp() override {
    CineboxHost::SetUp();
    InitPlugin(host.callback());
    // Every test here needs QuickTime ready after InitPlugin with the default settings.
    ASSERT_TRUE(Plugin().quickTimeReady());
  }
  // The fields are top, left, bottom, right, so the width is given last.
  static qt::Rect rect(short width, short height) { return {0, 0, height, width}; }
};

TEST_F(OffscreenSurfaceTest, HeadersRoundTheWidthAndRunTopDown) {
  struct Row {
    short width;
    std::int32_t depth;
    std::int32_t headerWidth;
    std::uint32_t colours;
  };
  // clang-format off
  const Row rows[] = {
    {13, 8,  16, 0},   // a 32-bit screen has no palette to copy
    {13, 1,  32, 2},
    {13, 16, 16, 0},
    {13, 32, 16, 0},
    {16, 8,  16, 0},
  };
  // clang-format on
  const std::size_t blocks = host.liveBlocks();
  // The rows show the header width rounded up. A width of 13 becomes 16 at depths 8, 16 and 32,
  // and 32 at depth 1, where two colours are written.
  for (const Row& row : rows) {
    OffscreenSurface* s =
        CreateSurface(Plugin(), kSurfaceGraphicsWorld | kSurfaceDib, rect(row.width, 5), row.depth);
    ASSERT_NE(nullptr, s) << row.depth;
    EXPECT_EQ(row.headerWidth, s->header->width) << row.depth;
    // A negative height marks the rows as stored top-down.
    EXPECT_EQ(-5, s->header->height) << "row 0 is the top row";
    EXPECT_EQ(row.colours, s->header->clrUsed) << row.depth;
    EXPECT_EQ(2800, s->header->xPelsPerMeter);
    // The surface adds kSurfaceOwnsGdi to the flags it was asked for.
    EXPECT_EQ(kSurfaceGraphicsWorld | kSurfaceDib | kSurfaceOwnsGdi, s->surfaceFlags);
    EXPECT_NE(nullptr, s->hostImage) << "the host's image of the pixels";
    EXPECT_NE(nullptr, s->graphicsWorld);
    if (row.depth == 1) {
      // The colour table follows the header directly in the same block. At depth 1 its first entry
      // is black and its second white.
      const auto* table = reinterpret_cast<const gdi::RgbQuad*>(s->header + 1);
      EXPECT_EQ(0, table[0].red + table[0].green + table[0].blue);
      EXPECT_EQ(3 * 255, table[1].red + table[1].green + table[1].blue);
    }
    DestroySurface(Plugin(), s);
  }
  // The count is compared with the one taken before the loop, so any block left over by a create
  // and destroy pair shows up here.
  EXPECT_EQ(blocks, host.liveBlocks()) << "destruction gives back every block";
}

TEST_F(OffscreenSurfaceTest, EightBitSurfacesTakeThePaletteOfAPaletteScreen) {
  std::vector<gdi::PaletteEntry> palette(256, {1, 2, 3, 0});
  palette[7] = {0xAA, 0xBB, 0xCC, 0};
  // With the screen set to a palette device, an 8-bit surface copies all 256 palette entries. The
  // device is switched back before the checks so later code sees a 32-bit screen again.
  gdi::setScreenPaletteDevice(true, palette);
  OffscreenSurface* s = CreateSurface(Plugin(), kSurfaceGraphicsWorld, rect(4, 4), 8);
  gdi::setScreenPaletteDevice(false);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(256u, s->header->clrUsed);
  const auto* table = reinterpret_cast<const gdi::RgbQuad*>(s->header + 1);
  EXPECT_EQ((gdi::RgbQuad{0xCC, 0xBB, 0xAA, 0}).red, table[7].red);
  // The test expects the third byte of palette entry 7 to land in the quad's blue field.
  EXPECT_EQ(0xCC, table[7].blue);
  DestroySurface(Plugin(), s);
}

TEST_F(OffscreenSurfaceTest, FillingPaintsThroughTheGraphicsWorld) {
  OffscreenSurface* s = CreateSurface(Plugin(), kSurfaceGraphicsWorld, rect(4, 2), 32);
  ASSERT_NE(nullptr, s);
  // The fourth byte picks the kind of colour. Kind 1 takes the first three bytes as red, green and
  // blue, and with no rectangle all eight pixels of the 4 by 2 surface are filled.
  const std::uint8_t rgb[4] = {0x10, 0x20, 0x30, 1};
  FillSurface(Plugin(), s, rgb, nullptr);
  const auto* pixels = static_cast<const std::uint32_t*>(s->bits);
  EXPECT_EQ(0x102030u, pixels[0] & 0xFFFFFF);
  EXPECT_EQ(0x102030u, pixels[7] & 0xFFFFFF);
  const std::uint8_t index[4] = {0x40, 0, 0, 0};  // kind 0: red is an index of the host's palette
  const qt::Rect first{0, 0, 1, 1};
  // Only the rectangle's single pixel is repainted; pixel 1 keeps the earlier colour.
  FillSurface(Plugin(), s, index, &first);
  EXPECT_EQ(0x404040u, pixels[0] & 0xFFFFFF) << "the host's palette is a grey ramp";
  EXPECT_EQ(0x102030u, pixels[1] & 0xFFFFFF);

  const gdi::Hbitmap copy = CopySurfaceToBitmap(s);
  ASSERT_NE(0u, copy);
  const auto view = gdi::dibView(copy);
  ASSERT_TRUE(view);
  // The copy is a separate bitmap whose top row holds the repainted first pixel.
  EXPECT_EQ(0x404040u, *reinterpret_cast<const std::uint32_t*>(view->topRow) & 0xFFFFFF);
  EXPECT_TRUE(gdi::deleteObject(copy));
  DestroySurface(Plugin(), s);

  OffscreenSurface* plain = CreateSurface(Plugin(), kSurfaceDib, rect(2, 2), 32);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(nullptr, plain->graphicsWorld);
  FillSurface(Plugin(), plain, rgb, nullptr);  // no graphics world: nothing happens
  EXPECT_EQ(0u, static_cast<const std::uint32_t*>(plain->bits)[0]);
  DestroySurface(Plugin(), plain);
}

TEST_F(OffscreenSurfaceTest, CompatibleSurfacesFollowTheDescription) {
  // Kind 2: a 4-bit header that names no colour count gets all 16 of its colours.
  struct {
    gdi::BitmapInfoHeader header;
    gdi::RgbQuad colours[16];
  } source{};
  // The header has size 40, is 3 by 3 with one plane and bitCount 4, and gives a colour count of
  // 0. That count makes the surface take all 16 colours that follow.
  source.header = {40, 3, 3, 1, 4, 0, 0, 0, 0, 0, 0};
  source.colours[15] = {9, 8, 7, 0};
  modlet::DrawDescription dib{{modlet::kDrawDib, 0, reinterpret_cast<std::uintptr_t>(&source), 0, 0}};
  OffscreenSurface* s = CreateCompatibleSurface(Plugin(), kSurfaceGraphicsWorld, dib, rect(3, 3), 1);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(4, s->depth);
  EXPECT_EQ(16u, s->header->clrUsed);
  // Colour 15 was written as {9, 8, 7, 0} and reads back with red 7, so the table is copied in the
  // same layout.
  EXPECT_EQ(7, reinterpret_cast<const gdi::RgbQuad*>(s->header + 1)[15].red);
  DestroySurface(Plugin(), s);

  // The last argument is a minimum depth, so the 4-bit description is raised to 16.
  s = CreateCompatibleSurface(Plugin(), kSurfaceGraphicsWorld, dib, rect(3, 3), 16);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(16, s->depth) << "raised to the minimum";
  DestroySurface(Plugin(), s);

  const gdi::Hdc screen = gdi::getDC(0);
  modlet::DrawDescription window{{modlet::kDrawWindowDc, screen, 0, 0, 0}};
  // A window DC takes the screen's depth, 32 here, which is above the 8 asked for.
  s = CreateCompatibleSurface(Plugin(), kSurfaceGraphicsWorld, window, rect(3, 3), 8);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(32, s->depth);
  DestroySurface(Plugin(), s);
  gdi::releaseDC(0, screen);

  // Description kind 5 is neither the DIB kind nor the window DC kind, so no surface is made.
  modlet::DrawDescription other{{5, 0, 0, 0, 0}};
  EXPECT_EQ(nullptr, CreateCompatibleSurface(Plugin(), kSurfaceGraphicsWorld, other, rect(3, 3), 8));
  source.header.bitCount = 3;
  EXPECT_EQ(nullptr, CreateCompatibleSurface(Plugin(), kSurfaceGraphicsWorld, dib, rect(3, 3), 8))
      << "a header not understood";
}

TEST_F(OffscreenSurfaceTest, FailuresLeaveNothingAllocated) {
  const std::size_t blocks = host.liveBlocks();
  // A zero width fails before anything is allocated.
  EXPECT_EQ(nullptr, CreateSurface(Plugin(), kSurfaceGraphicsWorld, rect(0, 4), 32)) << "an empty rectangle";
  // The first allocation, the surface record, succeeds and the next one, the header, fails. The
  // record must be given back for the block count below to match.
  host.failAllocationsFrom(1);  // the record, then the header fails
  EXPECT_EQ(nullptr, CreateSurface(Plugin(), kSurfaceGraphicsWorld, rect(4, 4), 32));
  host.failAllocationsFrom(std::nullopt);
  host.withhold(modlet::kIidHostValues);
  EXPECT_EQ(blocks, host.liveBlocks());
}

TEST_F(OffscreenSurfaceTest, ThePaletteGoesIntoQuickTimesScreenTableShiftedLeft) {
  // Reaches the main device's pixel map colour table through its double handles.
  const qt::CTabHandle table = (*(*qt::getMainDevice())->gdPMap)->pmTable;
  ASSERT_EQ(255, (*table)->ctSize);
  const qt::RGBColor last = (*table)->ctTable[255].rgb;
  std::vector<gdi::PaletteEntry> palette(256, {0xAB, 0x01, 0xFF, 0});
  const std::int32_t seed = (*table)->ctSeed;
  // Each 8-bit component goes into the high byte of QuickTime's 16-bit component, so 0xAB becomes
  // 0xAB00.
  ApplyPaletteToQuickTime(palette.data(), 256);
  EXPECT_EQ((qt::RGBColor{0xAB00, 0x0100, 0xFF00}), (*table)->ctTable[0].rgb);
  EXPECT_EQ((qt::RGBColor{0xAB00, 0x0100, 0xFF00}), (*table)->ctTable[254].rgb);
  // Only ctSize entries are written, 0 through 254, so entry 255 keeps its colour.
  EXPECT_EQ(last, (*table)->ctTable[255].rgb) << "255 entries: the table's size field";
  EXPECT_EQ(254, (*table)->ctTable[254].value) << "values stay";
  // A new seed marks the table as changed, and the handle is left unlocked afterwards.
  EXPECT_NE(seed, (*table)->ctSeed);
  EXPECT_FALSE(qt::handleLocked(reinterpret_cast<qt::Handle>(table)));
}

}  // namespace
