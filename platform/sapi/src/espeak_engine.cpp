#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "audio/audio_format.h"
#include "engine_backend.h"
#include "engine_frames.h"
#include "engine_worker_pool.h"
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

// One line on stderr after the program's name, as the programs write their own.
void sayLeftOut(const EspeakTableVoice& voice) {
  std::fprintf(stderr, "%s: espeak-ng offers no voice for %s (%s): it is left out\n",
               program_invocation_short_name, voice.name, voice.languageVariant);
}

class EspeakEngine : public Engine {
 public:
  // Made once per process (activeEngine). espeak-ng runs in the workers only: its threads would
  // outlive a host's unloading of this library and not survive its fork, and loading it costs every
  // process its start-up. The engine's rate and voices are what the first worker tells; until a
  // worker has told them (its program is missing, or it died first) every voice of the table is
  // offered, and their requests fail as a missing worker's do.
  EspeakEngine() {
    const auto described = workers_.description();
    if (!described) return;
    for (const EspeakTableVoice& voice : espeakVoiceTable())
      if (!described->catalog.resolve(voice.languageVariant, genderOf(voice.gender))) {
        leftOut_.push_back(voice.token);
        sayLeftOut(voice);
      }
  }

  int sampleRate() const override {
    const auto described = workers_.descriptionSoFar();
    return described && described->sampleRate > 0 ? described->sampleRate : kFallbackRate;
  }

  bool hasVoice(const EngineVoice& voice) const override {
    const auto described = workers_.descriptionSoFar();
    return !described || described->catalog.resolve(voice.engineName.toStdString(), genderOf(voice.gender));
  }

  SynthesisResult synthesize(const SynthesisRequest& r, SynthesisSink& sink) override {
    const auto described = workers_.description(&sink);
    if (!described) return sink.cancelled() ? SynthesisResult::Spoken : EngineWorkerPool::noWorker();
    if (described->sampleRate <= 0) return SynthesisResult::Failed;
    const auto order = orderOf(r, described->catalog);
    if (!order) return SynthesisResult::VoiceRefused;
    // The next request goes ahead to this voice's worker only when that worker would speak it.
    const auto next = r.next ? orderOf(*r.next, described->catalog) : std::nullopt;
    const bool sameWorker = next && next->engineVoice == order->engineVoice;
    MarkKeeper marks(r.marks, sink);
    const SynthesisResult result = workers_.synthesize(*order, marks, sameWorker ? &*next : nullptr, !r.continuesText);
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
  static std::optional<SpeakOrder> orderOf(const SynthesisRequest& r, const EspeakVoiceCatalog& catalog) {
    std::string languageVariant = r.voice.engineName.toStdString();
    auto name = catalog.resolve(languageVariant, genderOf(r.voice.gender));
    if (!name) return std::nullopt;
    return speakOrderOf(r, std::move(*name), std::move(languageVariant));
  }

  // The rate of espeak-ng's data as Debian ships it, for a stream's format while no worker told it.
  static constexpr int kFallbackRate = 22050;

  EngineWorkerPool workers_;
  std::vector<QString> leftOut_;
};

}  // namespace

std::unique_ptr<Engine> makeEspeakEngine() {
  return std::make_unique<EspeakEngine>();
}

}  // namespace sapi
