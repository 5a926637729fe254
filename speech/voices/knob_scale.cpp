/*
 * Converts between a knob's top in twips and slider values, and maps slider values onto an
 * engine's integer range with overflow checks.
 */
#include "voices/knob_scale.h"

#include <core/rounding.h>

#include <algorithm>

namespace voices {

uint8_t volumeFromKnob(double knobTop, double trackTop, double travel) {
  const double f = (knobTop - trackTop) / travel;
  // Example with travel 815 and track top 360: a top of 767.5 gives f 0.5 and volume 50.
  return uint8_t(std::clamp(100 - core::roundToInt32(100 * f), 0, 100));
}

int16_t tenStepFromKnob(double knobTop, double trackTop, double travel) {
  const double f = (knobTop - trackTop) / travel;
  // A top of 563.75 gives f 0.25, 20f - 10 = -5, so the value is 5.
  return int16_t(std::clamp(-core::roundToInt32(20 * f - 10), -10, 10));
}

double knobTopForVolume(int volume, double trackTop, double travel) {
  return travel / 100 * (100 - volume) + trackTop;
}

double knobTopForTenStep(int value, double trackTop, double travel) {
  return travel / 20 * (10 - value) + trackTop;
}

double clampKnobTop(double top, double trackTop, double travel) {
  return std::clamp(top, trackTop, trackTop + travel);
}

namespace {

std::optional<int32_t> mapOnto(int32_t min, int32_t max, int steps, int span) {
  int32_t width = 0, product = 0;
  if (__builtin_sub_overflow(max, min, &width) || __builtin_mul_overflow(width, steps, &product))
    return std::nullopt;
  int32_t result = 0;
  // Example: min 0, max 100, volume 30 gives width 100, product 3000, and 3000 / 100 = 30.
  if (__builtin_add_overflow(min, core::roundToInt32(double(product) / span), &result)) return std::nullopt;
  return result;
}

}  // namespace

std::optional<int32_t> sapi4VolumeFor(int volume, int32_t min, int32_t max) {
  return mapOnto(min, max, volume, 100);
}

std::optional<int32_t> sapi4TenStepFor(int value, int32_t min, int32_t max) {
  return mapOnto(min, max, value + 10, 20);
}

EngineRange symmetricRange(int32_t current, int32_t min, int32_t max) {
  // 64-bit so the differences cannot overflow; current 5 in 0 to 20 gives w 5 and the range 0 to
  // 10.
  const int64_t up = int64_t(max) - current, down = int64_t(current) - min;
  const int64_t w = std::min(up, down);
  return {int32_t(std::clamp<int64_t>(current - w, INT32_MIN, INT32_MAX)),
          int32_t(std::clamp<int64_t>(current + w, INT32_MIN, INT32_MAX))};
}

}  // namespace voices
