// Loaded PocketSphinx decoders, kept for the life of the process: loading the acoustic model and
// the dictionary takes about half a second, and a context is made for every keyword wait.
#pragma once

#include <string>
#include <vector>

struct ps_decoder_s;

namespace recognition {

struct SphinxModel {
  std::string id;           // token id, "pocketsphinx:en-us"
  std::string description;  // shown to the user
  std::string acousticModel;
  std::string dictionary;
  std::string languageModel;  // for dictation
};

// The models installed on this machine.
const std::vector<SphinxModel>& installedModels();

// A decoder for the model, loaded now or taken from those given back; nullptr when it cannot load.
ps_decoder_s* takeDecoder(const SphinxModel& model);
void giveBackDecoder(const SphinxModel& model, ps_decoder_s* decoder);

}  // namespace recognition
