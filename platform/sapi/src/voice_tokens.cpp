#include "voice_tokens.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "audio/audio_format.h"
#include "sapi/token_category.h"

namespace sapi {

namespace {

// Installs the engine's voices: all of them on first use (no voice of the engine in the store), and
// the missing ones, or the missing values of one, where an install was begun (some of the engine's
// own tokens are there) but not ended, e.g. by a first start killed half-way. A value the store
// holds stays as it is, so a voice the user changed keeps the change; voices of the engine that
// others registered under their own names (a seeded store) are left alone.
void installEngineVoices(const QString& engine, bool engineHasVoices) {
  static std::mutex mutex;
  static std::set<QString> checked;  // engines whose tokens were checked value by value
  std::lock_guard lock(mutex);
  if (!tokenInstallation()) return;
  const auto own = activeEngine().voiceTokens();
  const auto present = tokenNames(kCategoryVoices);
  const auto ownPresent = std::count_if(own.begin(), own.end(), [&](const auto& t) {
    return std::any_of(present.begin(), present.end(),
                       [&](const QString& p) { return p.compare(t.first, Qt::CaseInsensitive) == 0; });
  });
  const bool begun = ownPresent > 0;
  const bool complete = size_t(ownPresent) == own.size() && !checked.insert(engine).second;
  if ((engineHasVoices && !begun) || complete) return;
  auto tokens = own;
  for (auto& entry : tokens) entry.second.values["Engine"] = engine;
  // One store change, so a start killed meanwhile leaves all of the voices or none.
  completeTokens(kCategoryVoices, tokens);
}

// The engine's voices in the store, less those of its own that it cannot offer on this machine.
std::vector<SpObjectToken> tokensOfEngine(const QString& engine, const QString& required,
                                          const QString& optional) {
  auto tokens = enumerateTokens(kCategoryVoices, required, optional);
  const auto leftOut = activeEngine().voicesLeftOut();
  std::erase_if(tokens, [&](const SpObjectToken& t) {
    return t.GetStringValue("Engine") != engine ||
           std::any_of(leftOut.begin(), leftOut.end(), [&](const QString& name) {
             return t.Id().compare(QString(kCategoryVoices) + "\\Tokens\\" + name, Qt::CaseInsensitive) == 0;
           });
  });
  return tokens;
}

}  // namespace

std::vector<SpObjectToken> engineVoiceTokens(const QString& required, const QString& optional) {
  const QString engine = activeEngineName();
  installEngineVoices(engine, !tokensOfEngine(engine, {}, {}).empty());
  return tokensOfEngine(engine, required, optional);
}

EngineVoice engineVoiceOf(const SpObjectToken& token) {
  return {token.GetAttribute("Name").value_or(QString()), token.GetStringValue("VoiceSpec").value_or(QString()),
          token.GetAttribute("Gender").value_or(QString())};
}

SpObjectToken voiceTokenRequired(const QString& required) {
  const auto tokens = engineVoiceTokens(required);
  return tokens.empty() ? SpObjectToken() : tokens.front();
}

long preferredFormatOf(const SpObjectToken& token) {
  bool ok = false;
  long type = token.GetStringValue("PreferredFormat").value_or(QString()).toLong(&ok);
  return ok && audio::pcmFormat(int(type)) ? type : audio::kFormat22kHz16BitMono;
}

}  // namespace sapi
