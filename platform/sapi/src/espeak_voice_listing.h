// The installed espeak-ng's own voice list, read where espeak-ng is loaded: in the synthesis worker
// (which sends it to its parent) and in the character scan tool; the library itself never loads it.
#pragma once

#include "espeak_voice_catalog.h"

namespace sapi {

// The voices (MBROLA's left out) and the variants, in espeak-ng's order. espeak-ng's data folder
// must be set (its initialisation does).
EspeakVoiceList listEspeakVoices();

}  // namespace sapi
