/*
 * Opens the PocketSphinx shared library on first use and binds each call the recognizers make into
 * one SphinxApi table. The answer is null when the library will not open or any symbol is missing.
 * sphinx() keeps load()'s answer in a function-local static, so the open is tried once per process
 * and a failure is remembered too.
 */
#include "sphinx_library.h"

#include <core/library_loader.h>

namespace recognition {
namespace {

constexpr char kLibraryName[] = "libpocketsphinx.so.3";

const SphinxApi* load() {
  // RTLD_NOW resolves everything at open, so a missing dependency fails here rather than at a
  // later call. RTLD_LOCAL keeps the symbols out of the global namespace, so they are reached only
  // through findSymbol.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static SphinxApi api;
  using core::findSymbol;
  // The sphinxbase calls are found through the library's own dependencies.
  if (findSymbol(library, api.cmdLnInit, "cmd_ln_init") &&
      findSymbol(library, api.cmdLnFree, "cmd_ln_free_r") &&
      findSymbol(library, api.cmdLnFloat, "cmd_ln_float_r") && findSymbol(library, api.free, "ckd_free") &&
      findSymbol(library, api.args, "ps_args") && findSymbol(library, api.init, "ps_init") &&
      findSymbol(library, api.freeDecoder, "ps_free") && findSymbol(library, api.config, "ps_get_config") &&
      findSymbol(library, api.logmath, "ps_get_logmath") &&
      findSymbol(library, api.lookupWord, "ps_lookup_word") &&
      findSymbol(library, api.languageModel, "ps_get_lm") &&
      findSymbol(library, api.setLanguageModelFile, "ps_set_lm_file") &&
      findSymbol(library, api.setFsg, "ps_set_fsg") && findSymbol(library, api.setSearch, "ps_set_search") &&
      findSymbol(library, api.startUtterance, "ps_start_utt") &&
      findSymbol(library, api.endUtterance, "ps_end_utt") &&
      findSymbol(library, api.processRaw, "ps_process_raw") &&
      findSymbol(library, api.inSpeech, "ps_get_in_speech") &&
      findSymbol(library, api.hypothesis, "ps_get_hyp") &&
      findSymbol(library, api.parseGrammar, "jsgf_parse_string") &&
      findSymbol(library, api.publicRule, "jsgf_get_public_rule") &&
      findSymbol(library, api.buildFsg, "jsgf_build_fsg") &&
      findSymbol(library, api.freeGrammar, "jsgf_grammar_free") &&
      findSymbol(library, api.freeFsg, "fsg_model_free"))
    return &api;
  // The table is returned only when every lookup succeeded; otherwise the library is closed again.
  dlclose(library);
  return nullptr;
}

}  // namespace

const SphinxApi* sphinx() {
  // A null answer stays cached, so a library installed after the first call is not picked up until
  // the process restarts.
  static const SphinxApi* api = load();
  return api;
}

}  // namespace recognition
