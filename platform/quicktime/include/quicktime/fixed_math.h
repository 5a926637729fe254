// 16.16 fixed-point arithmetic as QuickDraw does it: results that do not fit saturate.
#pragma once

#include "quicktime/qt_types.h"

namespace qt {

inline constexpr Fixed kFixed1 = 0x00010000;
inline constexpr Fixed kFixedMax = 0x7FFFFFFF;
inline constexpr Fixed kFixedMin = Fixed(0x80000000u);

Fixed fixMul(Fixed a, Fixed b);  // rounded to nearest
Fixed fixDiv(Fixed a, Fixed b);  // rounded to nearest; by 0: kFixedMax, or kFixedMin for a < 0
Fixed fixRatio(std::int16_t numerator, std::int16_t denominator);
Fixed long2Fix(long value);
long fix2Long(Fixed value);  // rounded to nearest
Fixed x2Fix(double value);
double fix2X(Fixed value);

}  // namespace qt
