/*
 * Fixed-point arithmetic on kFixed1 units. Products and quotients are widened to 64 bits and
 * rounded to nearest, halves away from zero. Results are pinned to [kFixedMin, kFixedMax] instead
 * of wrapping.
 */
#include "quicktime/fixed_math.h"

#include <cmath>
#include <cstdint>

namespace qt {

namespace {

Fixed saturate(std::int64_t value) {
  if (value > kFixedMax) return kFixedMax;
  if (value < kFixedMin) return kFixedMin;
  return Fixed(value);
}

// a / b rounded to the nearest integer, halves away from zero.
std::int64_t roundedDivide(std::int64_t a, std::int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  const std::int64_t ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  // Rounds on the magnitudes: 7/2 gives (7 + 1) / 2 = 4, and -7/2 gives -4.
  const std::int64_t q = (ua + ub / 2) / ub;
  return negative ? -q : q;
}

}  // namespace

Fixed fixMul(Fixed a, Fixed b) {
  return saturate(roundedDivide(std::int64_t(a) * b, kFixed1));
}

Fixed fixDiv(Fixed a, Fixed b) {
  // Division by zero answers the end of the range on a's side; 0/0 gives kFixedMax.
  if (b == 0) return a < 0 ? kFixedMin : kFixedMax;
  return saturate(roundedDivide(std::int64_t(a) * kFixed1, b));
}

Fixed fixRatio(std::int16_t numerator, std::int16_t denominator) {
  return fixDiv(numerator, denominator);
}

Fixed long2Fix(long value) {
  return saturate(std::int64_t(value) * kFixed1);
}

long fix2Long(Fixed value) {
  return long(roundedDivide(value, kFixed1));
}

Fixed x2Fix(double value) {
  const double scaled = std::round(value * kFixed1);
  // A NaN input gives 0; infinities fall to the clamps below.
  if (std::isnan(scaled)) return 0;
  if (scaled >= double(kFixedMax)) return kFixedMax;
  if (scaled <= double(kFixedMin)) return kFixedMin;
  return Fixed(scaled);
}

double fix2X(Fixed value) {
  return double(value) / kFixed1;
}

}  // namespace qt
