#include "voice_tokens.h"

#include "audio/audio_format.h"

namespace sapi {

std::vector<SpObjectToken> engineVoiceTokens(const QString& required, const QString& optional) {
  const QString engine = activeEngineName();
  auto tokens = enumerateTokens(kCategoryVoices, required, optional);
  std::erase_if(tokens, [&](const SpObjectToken& t) { return t.GetStringValue("Engine") != engine; });
  if (!tokens.empty() || !required.isEmpty()) return tokens;
  // First use on this machine: install the engine's voices.
  for (auto& [name, data] : activeEngine().voiceTokens()) {
    TokenData d = data;
    d.values["Engine"] = engine;
    registerToken(kCategoryVoices, name, d);
  }
  tokens = enumerateTokens(kCategoryVoices, required, optional);
  std::erase_if(tokens, [&](const SpObjectToken& t) { return t.GetStringValue("Engine") != engine; });
  return tokens;
}

EngineVoice engineVoiceOf(const SpObjectToken& token) {
  return {token.GetAttribute("Name").value_or(QString()),
          token.GetStringValue("VoiceSpec").value_or(QString())};
}

SpObjectToken voiceTokenNamed(const QString& name) {
  for (const SpObjectToken& t : engineVoiceTokens())
    if (t.GetAttribute("Name").value_or(QString()).compare(name, Qt::CaseInsensitive) == 0) return t;
  return {};
}

long preferredFormatOf(const SpObjectToken& token) {
  bool ok = false;
  long type = token.GetStringValue("PreferredFormat").value_or(QString()).toLong(&ok);
  return ok && audio::pcmFormat(int(type)) ? type : audio::kFormat22kHz16BitMono;
}

}  // namespace sapi
