// A caller's request as its synthesis worker takes it: the library's side of the worker's frames,
// which carry no Qt types.
#pragma once

#include <string>

#include "engine_backend.h"
#include "engine_frames.h"

namespace sapi {

SpeakOrder speakOrderOf(const SynthesisRequest& request, std::string engineVoice,
                        std::string languageVariant);

}  // namespace sapi
