// The system backend: PocketSphinx models as recognizers, the audio layer's inputs as audio inputs.
#include <audio/devices.h>

#include <recognition/backend.h>

#include "decoder_pool.h"
#include "sphinx_engine.h"

namespace recognition {
namespace {

class SphinxBackend : public Backend {
 public:
  std::vector<Token> recognizers() override {
    std::vector<Token> tokens;
    for (const SphinxModel& model : installedModels()) tokens.push_back({model.id, model.description});
    return tokens;
  }

  std::vector<Token> audioInputs() override {
    std::vector<Token> tokens;
    // Devices are read again on each call, so the list reflects the inputs present at that moment.
    for (const audio::DeviceInfo& device : audio::inputDevices())
      tokens.push_back({device.id, device.description});
    return tokens;
  }

  std::unique_ptr<Engine> createEngine(const Token& recognizer, const Token& audioInput,
                                       Engine::Events events) override {
    // The recognizer is found by model id; an unknown id, or a decoder that cannot be loaded,
    // gives nullptr. Only the audio input's id reaches the engine.
    for (const SphinxModel& model : installedModels()) {
      if (model.id != recognizer.id) continue;
      ps_decoder_s* decoder = takeDecoder(model);
      if (!decoder) return nullptr;
      return std::make_unique<SphinxEngine>(model, decoder, audioInput.id, std::move(events));
    }
    return nullptr;
  }
};

}  // namespace

Backend& systemBackend() {
  // Made on the first call and shared for the life of the process.
  static SphinxBackend backend;
  return backend;
}

}  // namespace recognition
