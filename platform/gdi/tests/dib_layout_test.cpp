/*
 * Checks readDibLayout on header blocks built by DibInfo: the stride and row order it derives, the
 * colour tables it reads from both header kinds, and the headers it refuses. Each case passes only
 * a pointer, so every block must hold the header and any table the reader expects to find behind
 * it.
 */
#include "dib_layout.h"

#include <gtest/gtest.h>

#include "dib_header_builder.h"

namespace {

using gditest::DibInfo;

TEST(GdiDibLayout, RowsRoundUpToWholeWordsAndNegativeHeightRunsTopDown) {
  struct Row {
    int width, height, bits;
    std::size_t stride;
    bool topDown;
  };
  // clang-format off
  const Row rows[] = {
    {13,  5,  8, 16, false},  // 16 pixels
    {13, -5,  1,  4, true},   // 32 pixels
    {13,  5,  4,  8, false},
    {13,  5, 16, 28, false},
    {13,  5, 24, 40, false},
    {13, -5, 32, 52, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Width 13 rounds up to whole 4-byte words: 8 bits is 13 bytes, giving 16; 4 bits is 7 bytes,
    // giving 8; 24 bits is 39 bytes, giving 40.
    const auto layout = gdi::readDibLayout(DibInfo(row.width, row.height, row.bits).bytes().data());
    ASSERT_TRUE(layout) << row.bits;
    EXPECT_EQ(row.stride, layout->stride) << row.bits;
    EXPECT_EQ(row.topDown, layout->topDown) << row.bits;
    // A negative height is stored as its size and only sets topDown.
    EXPECT_EQ(5, layout->height);
  }
}

TEST(GdiDibLayout, ColourTablesOfBothHeaderKinds) {
  // A 1-bit info header without a count gets the full table of two.
  const auto mono = gdi::readDibLayout(DibInfo(8, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 7}}).bytes().data());
  ASSERT_TRUE(mono);
  ASSERT_EQ(2u, mono->colours.size());
  EXPECT_EQ(255, mono->colours[1].red);
  // The reserved byte reads as 0 even though the table gave 7.
  EXPECT_EQ(0, mono->colours[1].reserved);

  // A 12-byte header carries 3-byte entries and always the full table.
  std::vector<std::uint8_t> core(12 + 3 * 16);
  // Size, width, height, planes and bit count: 3 x 2 at 4 bits, followed by 16 entries of blue,
  // green and red.
  const gdi::BitmapCoreHeader header{12, 3, 2, 1, 4};
  std::memcpy(core.data(), &header, 12);
  core[12 + 3 * 15 + 2] = 0xAB;  // red of entry 15
  const auto four = gdi::readDibLayout(core.data());
  ASSERT_TRUE(four);
  EXPECT_EQ(16u, four->colours.size());
  EXPECT_EQ(0xAB, four->colours[15].red);
  // A positive height means the rows are stored bottom up.
  EXPECT_FALSE(four->topDown);
}

TEST(GdiDibLayout, AbsurdHeadersAreRefused) {
  struct Row {
    const char* what;
    void (*spoil)(gdi::BitmapInfoHeader&);
  };
  // clang-format off
  const Row rows[] = {
    {"size 0",            [](gdi::BitmapInfoHeader& h) { h.size = 0; }},
    {"size 13",           [](gdi::BitmapInfoHeader& h) { h.size = 13; }},
    {"size 4000",         [](gdi::BitmapInfoHeader& h) { h.size = 4000; }},
    {"width 0",           [](gdi::BitmapInfoHeader& h) { h.width = 0; }},
    {"negative width",    [](gdi::BitmapInfoHeader& h) { h.width = -4; }},
    {"height 0",          [](gdi::BitmapInfoHeader& h) { h.height = 0; }},
    {"height INT_MIN",    [](gdi::BitmapInfoHeader& h) { h.height = INT32_MIN; }},
    {"huge side",         [](gdi::BitmapInfoHeader& h) { h.width = 1 << 20; }},
    {"huge image",        [](gdi::BitmapInfoHeader& h) { h.width = 30000; h.height = 30000; h.bitCount = 32; }},
    {"3 bits",            [](gdi::BitmapInfoHeader& h) { h.bitCount = 3; }},
    {"2 planes",          [](gdi::BitmapInfoHeader& h) { h.planes = 2; }},
    {"compressed",        [](gdi::BitmapInfoHeader& h) { h.compression = 1; }},
    {"300 colours of 8",  [](gdi::BitmapInfoHeader& h) { h.clrUsed = 300; }},
  };
  // clang-format on
  for (const Row& row : rows) {
    DibInfo info(4, 4, 8);
    row.spoil(info.header);
    std::vector<std::uint8_t> block = info.bytes();
    // Spare bytes behind the block, so that a refusal comes from the header's values rather than
    // from running short.
    block.resize(block.size() + 4 * 256);
    EXPECT_FALSE(gdi::readDibLayout(block.data())) << row.what;
  }
  EXPECT_FALSE(gdi::readDibLayout(nullptr));
}

}  // namespace
