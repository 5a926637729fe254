// libswresample, loaded from its shared library when the first conversion between two formats is
// made: a process whose sound never changes format (a voice rendering to a file in its own
// format) does not carry it, nor the video-decoding libraries its utility library pulls in.
#pragma once

extern "C" {
#include <libswresample/swresample.h>
}

namespace audio {

// The resampler calls the sample converter makes.
struct SwresampleApi {
  decltype(&swr_alloc_set_opts2) allocSetOpts = nullptr;
  decltype(&swr_set_matrix) setMatrix = nullptr;
  decltype(&swr_init) init = nullptr;
  decltype(&swr_get_delay) getDelay = nullptr;
  decltype(&swr_convert) convert = nullptr;
  decltype(&swr_free) free = nullptr;
};

// The library, loaded on the first call and kept until exit; null when it cannot be loaded.
// Thread-safe.
const SwresampleApi* swresample();

}  // namespace audio
