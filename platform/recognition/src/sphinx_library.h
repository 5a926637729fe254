// PocketSphinx, opened when a recognizer first needs a decoder: the library and the numerical
// libraries under it are costly to map and relocate at every start of a program that never listens.
#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/jsgf.h>

namespace recognition {

// The calls the recognizers make, bound to the loaded library.
struct SphinxApi {
  decltype(&cmd_ln_init) cmdLnInit = nullptr;
  decltype(&cmd_ln_free_r) cmdLnFree = nullptr;
  decltype(&cmd_ln_float_r) cmdLnFloat = nullptr;
  decltype(&ckd_free) free = nullptr;
  decltype(&ps_args) args = nullptr;
  decltype(&ps_init) init = nullptr;
  decltype(&ps_free) freeDecoder = nullptr;
  decltype(&ps_get_config) config = nullptr;
  decltype(&ps_get_logmath) logmath = nullptr;
  decltype(&ps_lookup_word) lookupWord = nullptr;
  decltype(&ps_get_lm) languageModel = nullptr;
  decltype(&ps_set_lm_file) setLanguageModelFile = nullptr;
  decltype(&ps_set_fsg) setFsg = nullptr;
  decltype(&ps_set_search) setSearch = nullptr;
  decltype(&ps_start_utt) startUtterance = nullptr;
  decltype(&ps_end_utt) endUtterance = nullptr;
  decltype(&ps_process_raw) processRaw = nullptr;
  decltype(&ps_get_in_speech) inSpeech = nullptr;
  decltype(&ps_get_hyp) hypothesis = nullptr;
  decltype(&jsgf_parse_string) parseGrammar = nullptr;
  decltype(&jsgf_get_public_rule) publicRule = nullptr;
  decltype(&jsgf_build_fsg) buildFsg = nullptr;
  decltype(&jsgf_grammar_free) freeGrammar = nullptr;
  decltype(&fsg_model_free) freeFsg = nullptr;
};

// Loaded once and kept until exit (decoders live as long); null when the library is missing or
// lacks one of the calls.
const SphinxApi* sphinx();

}  // namespace recognition
