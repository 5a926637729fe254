// Turning the bytes of a sound header into what an audio::Channel takes: 8-bit samples stay
// unsigned, 16-bit samples are read little-endian and handed on in the machine's order; both are
// scaled by a gain per side (kUnityVolume = as they are).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/audio_format.h"
#include "quicktime/sound_manager.h"

namespace qt {

// The wave format of a header, or nothing for one the stand-in cannot play (not extended, not 8 or
// 16 bits, not mono or stereo, no rate in either rate field, or one above kHighestSampleRate).
std::optional<audio::WaveFormat> headerFormat(const ExtSoundHeader& header);

// Volumes are kUnityVolume-based; a mono sound takes the mean of both sides.
std::vector<uint8_t> scaleSamples(std::span<const uint8_t> bytes, const audio::WaveFormat& format,
                                  int32_t leftVolume, int32_t rightVolume);

}  // namespace qt
