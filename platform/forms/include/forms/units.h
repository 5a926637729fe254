// Twips, the unit of form and control geometry: 15 twips per pixel.
#pragma once

#include <cmath>

namespace forms {

inline constexpr int kTwipsPerPixel = 15;

inline int pixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}
// Halves go to the even neighbour, as every conversion of a fraction to a whole number does here.
inline int twipsToPixels(double twips) {
  return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}

}  // namespace forms
