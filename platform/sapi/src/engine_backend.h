// The engines behind the voices.
#pragma once

#include <QString>
#include <memory>
#include <span>
#include <vector>

#include "sapi/engine.h"
#include "sapi/token.h"
#include "speech_markup.h"
#include "synthesis_settings.h"
#include "synthesis_sink.h"

namespace sapi {

// What the engine needs to know of a voice token.
struct EngineVoice {
  QString name;        // the token's Name attribute
  QString engineName;  // the engine's own voice name (espeak-ng: "en-us+f3")
  QString gender;      // the token's Gender attribute
};

struct SynthesisRequest : SynthesisSettings {
  EngineVoice voice;
  QString text;
  std::vector<Break> breaks;  // silences inside the text
  std::vector<Mark> marks;    // bookmarks inside the text, in order
  // The request the caller expects to make after this one (none when it does not know): an engine
  // may start on it early. Only a guess: what comes next is spoken as it comes.
  std::shared_ptr<const SynthesisRequest> next;
  // The text goes on from an earlier call of the same stream: a new engine would not go on where the
  // old one was, so an engine lost since then fails it instead of starting afresh.
  bool continuesText = false;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual int sampleRate() const = 0;
  // Any thread, on the calling thread: requests to different voices may run at once. A request
  // stopped by its sink counts as spoken.
  virtual SynthesisResult synthesize(const SynthesisRequest& request, SynthesisSink& sink) = 0;
  // Whether the engine can speak with the voice (any thread).
  virtual bool hasVoice(const EngineVoice& voice) const = 0;
  // The voices this engine offers, as tokens to register: token name and its data.
  virtual std::vector<std::pair<QString, TokenData>> voiceTokens() const = 0;
  // The token names of this engine's own voices that it cannot offer on this machine: they are
  // left out of the lists, also where an earlier start registered them.
  virtual std::vector<QString> voicesLeftOut() const { return {}; }
  // No voice of the process is left: the engine ends the processes it started for them (a host
  // may unload the library next). The next request starts them again.
  virtual void endWorkers() {}
  // Held (counted, any thread), the engine keeps the processes it speaks with however long nothing
  // is asked of them: their sound depends on all they spoke before, so a caller whose sound must
  // not depend on the time between its requests holds the engine meanwhile.
  virtual void holdWorkers(bool /*held*/) {}
};

// The engine of the process (selectEngine / $SAPI_ENGINE), made on first use.
Engine& activeEngine();
QString activeEngineName();
// Has the engines made so far end their workers (Engine::endWorkers).
void endEngineWorkers();

std::unique_ptr<Engine> makeEspeakEngine();
std::unique_ptr<Engine> makeFakeEngine();

}  // namespace sapi
