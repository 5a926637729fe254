/*
 * Finds the PocketSphinx US English model under a fixed directory and hands out decoders for it
 * from a per-model free list guarded by one mutex. takeDecoder reuses a decoder that was given
 * back when one is waiting, and otherwise loads a new one. giveBackDecoder puts a decoder back on
 * the list for the next engine. The pool is a function-local static, so decoders still on its
 * lists are freed at process exit.
 */
#include "decoder_pool.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "sphinx_library.h"

namespace recognition {
namespace {

constexpr char kModelRoot[] = "/usr/share/pocketsphinx/model/en-us";

// Decoders no engine uses, by model: loading a model takes a while, so they are kept for the
// life of the process and freed at its end.
struct Pool {
  ~Pool() {
    for (auto& [model, decoders] : free)
      for (ps_decoder_t* decoder : decoders) sphinx()->freeDecoder(decoder);
  }
  std::mutex mutex;
  std::map<std::string, std::vector<ps_decoder_t*>> free;
};

Pool& pool() {
  static Pool decoders;
  return decoders;
}

}  // namespace

const std::vector<SphinxModel>& installedModels() {
  // Built once on the first call and cached, so a model installed later is not seen by this
  // process. The error_code overloads make a missing or unreadable path count as absent instead of
  // throwing.
  static const std::vector<SphinxModel> models = [] {
    std::vector<SphinxModel> found;
    const std::string root = kModelRoot;
    SphinxModel english{"pocketsphinx:en-us", "PocketSphinx US English", root + "/en-us",
                        root + "/cmudict-en-us.dict", root + "/en-us.lm.bin"};
    std::error_code error;
    if (std::filesystem::is_directory(english.acousticModel, error) &&
        std::filesystem::is_regular_file(english.dictionary, error)) {
      found.push_back(english);
    }
    return found;
  }();
  return models;
}

ps_decoder_s* takeDecoder(const SphinxModel& model) {
  {
    // The lock is released before a model loads, so other threads can take or give back decoders
    // meanwhile.
    std::lock_guard lock(pool().mutex);
    // operator[] creates an empty list the first time a model id is seen.
    auto& free = pool().free[model.id];
    if (!free.empty()) {
      ps_decoder_t* decoder = free.back();
      free.pop_back();
      return decoder;
    }
  }
  const SphinxApi* ps = sphinx();
  if (!ps) return nullptr;
  cmd_ln_t* config = ps->cmdLnInit(nullptr, ps->args(), TRUE, "-hmm", model.acousticModel.c_str(), "-dict",
                                   model.dictionary.c_str(), "-logfn", "/dev/null", nullptr);
  if (!config) return nullptr;
  ps_decoder_t* decoder = ps->init(config);
  ps->cmdLnFree(config);
  return decoder;
}

void giveBackDecoder(const SphinxModel& model, ps_decoder_s* decoder) {
  if (!decoder) return;
  std::lock_guard lock(pool().mutex);
  pool().free[model.id].push_back(decoder);
}

}  // namespace recognition
