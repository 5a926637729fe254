/*
 * Rounds halves to the even neighbour and converts to int32 or int16, clamping at the limits.
 */
#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace core {
namespace {

template <typename T>
T roundToInt(double value) {
  if (std::isnan(value)) return 0;
  double r = roundHalfEven(value);
  // Infinities and out-of-range values clamp to the limit rather than reaching the cast.
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

}  // namespace

double roundHalfEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  // E.g. 2.5 gives 2 and 3.5 gives 4; -2.5 has floor -3, which is odd, so it gives -2.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int32_t roundToInt32(double value) {
  return roundToInt<int32_t>(value);
}
int16_t roundToInt16(double value) {
  return roundToInt<int16_t>(value);
}

}  // namespace core
