// The audio level a voice reports for each block of sound it writes.
#pragma once

#include <cstdint>
#include <span>

#include "audio/audio_format.h"

namespace sapi {

// 0..100 from the loudest sample of a block of PCM bytes in that format (8 or 16 bits).
long audioLevel(std::span<const uint8_t> bytes, const audio::WaveFormat& format);

}  // namespace sapi
