// Tones: the sine wave of a beep, and Beep itself, which plays it through the mixer on the default
// output and returns when it has been played (as the platform's Beep does).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_format.h"

namespace audio {

// 16-bit mono samples of a sine tone; the first and last few milliseconds fade to avoid clicks.
std::vector<int16_t> makeTone(int frequencyHz, int durationMs, int sampleRate, int amplitude = 8000);

// Plays a tone on the default output and waits until it has played. False for a frequency outside
// 37..32767 Hz or a negative duration, as the platform's Beep refuses them.
bool beep(int frequencyHz, int durationMs);

// Makes core::beeper() play through beep() above (call once at start-up).
void installBeepOutput();

}  // namespace audio
