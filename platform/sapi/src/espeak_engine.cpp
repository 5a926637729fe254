#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "audio/audio_format.h"
#include "engine_backend.h"
#include "engine_frames.h"
#include "engine_worker_pool.h"
#include "espeak_voice_catalog.h"
#include "espeak_voice_table.h"
#include "mark_keeper.h"
#include "speak_order_of.h"

namespace sapi {
namespace {

VoiceGender genderOf(const QString& gender) {
  return gender.compare("Female", Qt::CaseInsensitive) == 0 ? VoiceGender::Female
         : gender.compare("Male", Qt::CaseInsensitive) == 0 ? VoiceGender::Male
                                                            : VoiceGender::Unknown;
}

// The rate espeak-ng's data is made for (what espeak-ng's initialisation answers): the second
// little-endian word of its phoneme data. 0 when the data is missing.
int dataSampleRate() {
  const char* folder = nullptr;
  espeak_Info(&folder);
  if (!folder) return 0;
  FILE* data = std::fopen((std::string(folder) + "/phondata").c_str(), "rbe");
  if (!data) return 0;
  unsigned char header[8];
  const bool read = std::fread(header, 1, sizeof header, data) == sizeof header;
  std::fclose(data);
  if (!read) return 0;
  const int rate = header[4] | header[5] << 8 | header[6] << 16 | header[7] << 24;
  return rate > 0 ? rate : 0;
}

// One line on stderr after the program's name, as the programs write their own.
void sayLeftOut(const EspeakTableVoice& voice) {
  std::fprintf(stderr, "%s: espeak-ng offers no voice for %s (%s): it is left out\n",
               program_invocation_short_name, voice.name, voice.languageVariant);
}

class EspeakEngine : public Engine {
 public:
  // Made once per process (activeEngine): the engine's own catalogue of voices, read from espeak-ng's
  // data without starting espeak-ng in this process, whose threads would outlive a host's unloading
  // of this library and not survive its fork. Every synthesis runs in a worker.
  EspeakEngine() {
    espeak_ng_InitializePath(nullptr);
    sampleRate_ = dataSampleRate();
    if (sampleRate_ > 0) catalog_ = EspeakVoiceCatalog::fromEngine();
    for (const EspeakTableVoice& voice : espeakVoiceTable())
      if (!catalog_.resolve(voice.languageVariant, genderOf(voice.gender))) {
        leftOut_.push_back(voice.token);
        sayLeftOut(voice);
      }
  }

  int sampleRate() const override { return sampleRate_ > 0 ? sampleRate_ : 22050; }

  bool hasVoice(const EngineVoice& voice) const override {
    return catalog_.resolve(voice.engineName.toStdString(), genderOf(voice.gender)).has_value();
  }

  SynthesisResult synthesize(const SynthesisRequest& r, SynthesisSink& sink) override {
    if (sampleRate_ <= 0) return SynthesisResult::Failed;
    const auto order = orderOf(r);
    if (!order) return SynthesisResult::VoiceRefused;
    // The next request goes ahead to this voice's worker only when that worker would speak it.
    const auto next = r.next ? orderOf(*r.next) : std::nullopt;
    const bool sameWorker = next && next->engineVoice == order->engineVoice;
    MarkKeeper marks(r.marks, sink);
    const SynthesisResult result = workers_.synthesize(*order, marks, sameWorker ? &*next : nullptr);
    marks.finish(result);
    return result;
  }

  std::vector<std::pair<QString, TokenData>> voiceTokens() const override {
    std::vector<std::pair<QString, TokenData>> tokens;
    for (const EspeakTableVoice& e : espeakVoiceTable()) {
      if (std::find(leftOut_.begin(), leftOut_.end(), e.token) != leftOut_.end()) continue;
      TokenData d;
      d.description = QString("eSpeak NG %1, %2").arg(e.description, QString(e.gender).toLower());
      d.attributes = {{"Name", e.name},
                      {"Gender", e.gender},
                      {"Age", "Adult"},
                      {"Language", e.language},
                      {"Vendor", "eSpeak NG"}};
      d.values = {{"VoiceSpec", e.languageVariant},
                  {"PreferredFormat", QString::number(audio::kFormat22kHz16BitMono)}};
      tokens.emplace_back(e.token, d);
    }
    return tokens;
  }

  std::vector<QString> voicesLeftOut() const override { return leftOut_; }

  void endWorkers() override { workers_.endAll(); }
  void holdWorkers(bool held) override { workers_.hold(held); }

 private:
  // The request as the worker takes it; nothing when the engine has no such voice.
  std::optional<SpeakOrder> orderOf(const SynthesisRequest& r) const {
    std::string languageVariant = r.voice.engineName.toStdString();
    auto name = catalog_.resolve(languageVariant, genderOf(r.voice.gender));
    if (!name) return std::nullopt;
    return speakOrderOf(r, std::move(*name), std::move(languageVariant));
  }

  int sampleRate_ = 0;
  EspeakVoiceCatalog catalog_;  // made once, read by any thread
  std::vector<QString> leftOut_;
  EngineWorkerPool workers_;
};

}  // namespace

std::unique_ptr<Engine> makeEspeakEngine() {
  return std::make_unique<EspeakEngine>();
}

}  // namespace sapi
