/*
 * Holds the fixed list of offered espeak-ng voices as a static array that lives for the whole
 * process. Each row's languageVariant is what the voice catalog resolves, and each female row
 * names its variant after "+".
 */
#include "espeak_voice_table.h"

namespace sapi {

// Every call returns a span over the same array, so the rows keep their order and positions.
// Portuguese Brazil and Dutch are offered only as male voices.
std::span<const EspeakTableVoice> espeakVoiceTable() {
  // clang-format off
  static const EspeakTableVoice kVoices[] = {
      {"ESPEAK_EN_US_M", "English US Male", "Male", "409", "en-us", "English (America)"},
      {"ESPEAK_EN_US_F", "English US Female", "Female", "409", "en-us+f3", "English (America)"},
      {"ESPEAK_EN_GB_M", "English GB Male", "Male", "809", "en-gb", "English (Great Britain)"},
      {"ESPEAK_EN_GB_F", "English GB Female", "Female", "809", "en-gb+f2", "English (Great Britain)"},
      {"ESPEAK_IT_M", "Italian Male", "Male", "410", "it", "Italian"},
      {"ESPEAK_IT_F", "Italian Female", "Female", "410", "it+f3", "Italian"},
      {"ESPEAK_FR_M", "French Male", "Male", "40c", "fr-fr", "French (France)"},
      {"ESPEAK_FR_F", "French Female", "Female", "40c", "fr-fr+f2", "French (France)"},
      {"ESPEAK_DE_M", "German Male", "Male", "407", "de", "German"},
      {"ESPEAK_DE_F", "German Female", "Female", "407", "de+f3", "German"},
      {"ESPEAK_ES_M", "Spanish Male", "Male", "40a", "es", "Spanish (Spain)"},
      {"ESPEAK_ES_F", "Spanish Female", "Female", "40a", "es+f2", "Spanish (Spain)"},
      {"ESPEAK_PT_BR_M", "Portuguese Brazil Male", "Male", "416", "pt-br", "Portuguese (Brazil)"},
      {"ESPEAK_NL_M", "Dutch Male", "Male", "413", "nl", "Dutch"},
  };
  // clang-format on
  return kVoices;
}

}  // namespace sapi
