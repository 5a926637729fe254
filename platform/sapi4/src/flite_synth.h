// One text synthesised by a flite voice: its samples and the mouth shape of each phoneme.
#pragma once

#include <sapi4/engine_control.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sapi4 {

struct SynthesisParams {
  size_t voiceIndex = 0;  // into fliteVoices()
  int32_t speed = 0;      // words per minute
  int32_t pitch = 0;      // Hz
  double gain = 1.0;      // 0..1
};

struct TimedVisual {
  size_t sample = 0;  // where the phoneme begins
  VisualInfo visual;
};

struct Synthesis {
  int sampleRate = 0;
  std::vector<int16_t> samples;
  std::vector<TimedVisual> visuals;
};

inline constexpr int32_t kNominalSpeed = 170;
inline constexpr int32_t kMinSpeed = 50;
inline constexpr int32_t kMaxSpeed = 400;

// Runs on the worker thread; takes fliteMutex() itself. Empty samples when flite fails.
Synthesis synthesize(const std::string& text, const SynthesisParams& params);

}  // namespace sapi4
