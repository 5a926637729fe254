/*
 * Checks handle memory and 16.16 fixed-point arithmetic. The handle test grows, locks and shrinks
 * one handle and compares the live handle count before and after, so that any leak shows. The
 * arithmetic test runs a table of products and quotients, covering rounding, saturation and
 * division by zero.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "quicktime/fixed_math.h"
#include "quicktime/memory.h"

namespace {

TEST(QtCoreMemory, HandlesGrowKeepTheirBytesAndRefuseToMoveWhileLocked) {
  const std::size_t live = qt::liveHandleCount();
  qt::Handle h = qt::newHandle(4);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(4, qt::getHandleSize(h));
  std::memcpy(*h, "abcd", 4);
  qt::setHandleSize(h, 4000);
  EXPECT_EQ(qt::kNoErr, qt::memError());
  EXPECT_EQ(0, std::memcmp(*h, "abcd", 4));
  // The last byte of the grown area reads as zero.
  EXPECT_EQ(0, (*h)[3999]);

  qt::hLock(h);
  EXPECT_TRUE(qt::handleLocked(h));
  // A locked handle cannot be resized: memError reports kMemWZErr and the size stays at 4000.
  qt::setHandleSize(h, 8000);
  EXPECT_EQ(qt::kMemWZErr, qt::memError());
  EXPECT_EQ(4000, qt::getHandleSize(h));
  qt::hUnlock(h);
  qt::setHandleSize(h, 0);
  EXPECT_EQ(0, qt::getHandleSize(h));

  EXPECT_EQ(0, qt::getHandleSize(nullptr));
  EXPECT_EQ(qt::kNilHandleErr, qt::memError());
  // A negative size gives no handle.
  EXPECT_EQ(nullptr, qt::newHandle(-1));
  qt::disposeHandle(h);
  EXPECT_EQ(live, qt::liveHandleCount());
}

TEST(QtCoreMemory, FixedPointArithmeticRoundsAndSaturates) {
  struct Row {
    // Each row gives a and b, then the expected a*b and a/b, all in 16.16 fixed point.
    qt::Fixed a, b, product, quotient;
  };
  // clang-format off
  const Row rows[] = {
    {qt::long2Fix(3),  qt::long2Fix(2),   qt::long2Fix(6),  0x00018000},
    {qt::long2Fix(-3), qt::long2Fix(2),   qt::long2Fix(-6), -0x00018000},
    {0x00008000,       0x00008000,        0x00004000,       qt::kFixed1},
    {1,                1,                 0,                qt::kFixed1},   // 2^-32 rounds to 0
    {qt::long2Fix(1),  3 * qt::kFixed1,   3 * qt::kFixed1,  0x00005555},
    {qt::long2Fix(2),  3 * qt::kFixed1,   6 * qt::kFixed1,  0x0000AAAB},    // rounded up
    {qt::long2Fix(1),  0,                 0,                qt::kFixedMax}, // division by zero
    {qt::long2Fix(-1), 0,                 0,                qt::kFixedMin},
    {0,                0,                 0,                qt::kFixedMax},
    {qt::long2Fix(30000), qt::long2Fix(30000), qt::kFixedMax, qt::kFixed1},
    {qt::long2Fix(30000), 0x00000100,     0x00753000,       qt::kFixedMax},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_EQ(row.product, qt::fixMul(row.a, row.b)) << row.a << " * " << row.b;
    EXPECT_EQ(row.quotient, qt::fixDiv(row.a, row.b)) << row.a << " / " << row.b;
  }
  // 40000 does not fit the signed integer part, so the result saturates.
  EXPECT_EQ(qt::kFixedMax, qt::long2Fix(40000));
  // The value 1.5 rounds up to 2 rather than truncating to 1.
  EXPECT_EQ(2, qt::fix2Long(0x00018000));
  EXPECT_DOUBLE_EQ(1.5, qt::fix2X(qt::x2Fix(1.5)));
  EXPECT_EQ(0x00008000, qt::fixRatio(1, 2));
}

}  // namespace
