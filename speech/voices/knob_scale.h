// The arithmetic of the volume, speed and pitch knobs: knob position to value and back, and the
// mapping of slider values onto the ranges of a SAPI 4 engine.
#pragma once

#include <cstdint>
#include <optional>

namespace voices {

// Knob and track sizes in twips; the knob travels T = track height - knob height.
inline constexpr double kKnobHeight = 160;
inline constexpr double kTrackHeight = 975;
inline constexpr double kKnobTravel = kTrackHeight - kKnobHeight;

// f = (knob top - track top) / travel; the top of the track is the largest value.
uint8_t volumeFromKnob(double knobTop, double trackTop, double travel = kKnobTravel);
int16_t tenStepFromKnob(double knobTop, double trackTop, double travel = kKnobTravel);  // speed, pitch
double knobTopForVolume(int volume, double trackTop, double travel = kKnobTravel);
double knobTopForTenStep(int value, double trackTop, double travel = kKnobTravel);

// Keeps a dragged knob top inside the track.
double clampKnobTop(double top, double trackTop, double travel = kKnobTravel);

// The engine value for a slider value: min + nearest((max - min) x (value + offset) / span), with the
// subtraction and multiplication in 32-bit integers; nothing when they overflow.
std::optional<int32_t> sapi4VolumeFor(int volume, int32_t min, int32_t max);
std::optional<int32_t> sapi4TenStepFor(int value, int32_t min, int32_t max);  // speed, pitch

struct EngineRange {
  int32_t min = 0;
  int32_t max = 0;
};
// The range symmetric around the engine's current value, as wide as the nearer limit allows.
EngineRange symmetricRange(int32_t current, int32_t min, int32_t max);

}  // namespace voices
