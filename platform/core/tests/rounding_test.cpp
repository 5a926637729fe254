/*
 * Checks how doubles become whole numbers: an exact half goes to the even neighbour, and the
 * integer forms hold results to the type's range, with NaN giving 0.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core {
namespace {

// 1e15 + 0.5 is still an exact half, because doubles near 1e15 have steps of 0.125, so it rounds
// to the even 1e15.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in;
    double out;
  } cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2},      {3.5, 4}, {-0.5, 0}, {-1.5, -2},        {-2.5, -2},
               {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7.0, 7}, {0.0, 0},  {1e15 + 0.5, 1e15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(roundHalfEven(c.in), c.out);
  }
}

TEST(Rounding, IntegersAreHeldToTheirRange) {
  EXPECT_EQ(roundToInt32(2.5), 2);
  EXPECT_EQ(roundToInt32(-3.5), -4);
  EXPECT_EQ(roundToInt32(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(roundToInt32(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(roundToInt32(std::nan("")), 0);
  // 32767.5 rounds to the even 32768, which is outside the 16-bit range and so is held at 32767.
  EXPECT_EQ(roundToInt16(32767.5), 32767);
  EXPECT_EQ(roundToInt16(-10.5), -10);
}

}  // namespace
}  // namespace core
