// Conversions of floating-point values to integers go to the nearest integer, halves to the even
// neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
#pragma once

#include <cstdint>

namespace core {

double roundHalfEven(double value);
// Rounded as above and held to the range of the type (NaN gives 0).
int32_t roundToInt32(double value);
int16_t roundToInt16(double value);

}  // namespace core
