// The voice tokens of the engine in use, registered in the token store on first use.
#pragma once

#include <vector>

#include "engine_backend.h"
#include "sapi/token.h"

namespace sapi {

std::vector<SpObjectToken> engineVoiceTokens(const QString& required = {}, const QString& optional = {});
EngineVoice engineVoiceOf(const SpObjectToken& token);
// The first of the engine's voices with those attributes ("Name=Anna;Gender=Female", values in any
// letter case); a null token when none.
SpObjectToken voiceTokenRequired(const QString& required);
// The audio format type a voice's engine produces best.
long preferredFormatOf(const SpObjectToken& token);

}  // namespace sapi
