// Codec parameters of one sample description of a track. A track joined from clips of different
// formats holds one description per clip; libavformat describes such a track by its first one only,
// so each of the others is read on its own: from a movie resource holding just that description.
#pragma once

#include <cstdint>

#include "quicktime/movie_description.h"

struct AVCodecParameters;

namespace qt {

// The parameters of description `index` (1-based) of `track`, or null when libavformat reads none
// from it. Caller frees with avcodec_parameters_free.
AVCodecParameters* descriptionParameters(const TrackDescription& track, uint32_t index);

}  // namespace qt
