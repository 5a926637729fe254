// Arithmetic on times and durations that come from files: a sum or a change of time scale that
// would leave the 64-bit range stops at its end instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

#include "quicktime/movie_types.h"

namespace qt {

inline TimeValue saturatedTime(__int128 value) {
  constexpr TimeValue kLargest = std::numeric_limits<TimeValue>::max();
  constexpr TimeValue kSmallest = std::numeric_limits<TimeValue>::min();
  return value > kLargest ? kLargest : value < kSmallest ? kSmallest : TimeValue(value);
}

inline TimeValue addTimes(TimeValue a, TimeValue b) {
  return saturatedTime(__int128(a) + b);
}

// `value` in units of 1/`from` as units of 1/`to`, truncated; 0 for a zero scale.
inline TimeValue rescaleTime(TimeValue value, int64_t to, int64_t from) {
  return from == 0 ? 0 : saturatedTime(__int128(value) * to / from);
}

// The same, for 32-bit callers: stops at the ends of the 32-bit range.
inline int32_t rescaleTimeTo32(TimeValue value, int64_t to, int64_t from) {
  const TimeValue wide = rescaleTime(value, to, from);
  return wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : int32_t(wide);
}

}  // namespace qt
