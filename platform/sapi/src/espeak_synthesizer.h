// espeak-ng itself, as the synthesis worker process runs it: a request's text (with its marks,
// breaks and settings) turned into the engine's text, and the engine's sound and events handed to a
// sink with their positions in the request's text.
#pragma once

#include "engine_frames.h"
#include "espeak_character_filter.h"

namespace sapi {

class EspeakSynthesizer {
 public:
  // Initialises espeak-ng for this process.
  EspeakSynthesizer();
  // The engine's sample rate; 0 when espeak-ng could not start.
  int sampleRate() const { return sampleRate_; }
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink);

 private:
  int sampleRate_ = 0;
  std::string currentVoice_, currentVariant_;
  // Every character the installed espeak-ng misreads in the request's language is kept from it: the
  // worker's own process is the second line, not the first.
  const EspeakCharacterFilter* filter_ = nullptr;
};

}  // namespace sapi
