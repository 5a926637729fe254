// The country name, introduction sentence and flag picture of a voice's language.
#pragma once

#include <QString>

#include "voices/voice_info.h"

namespace voices {

inline constexpr int kFlagPictureCount = 19;
inline constexpr int kOtherLanguageFlag = 17;

struct VoiceLanguage {
  QString countryName;    // the voice's own Language text for a language not in the table
  QString introSentence;  // spoken when the flag is double-clicked
  int flag = kOtherLanguageFlag;
};

VoiceLanguage voiceLanguageOf(const VoiceInfo& voice);

}  // namespace voices
