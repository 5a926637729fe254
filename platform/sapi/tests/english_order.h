// Orders for espeak-ng's US English voice as the library sends them to a worker, for the tests that
// talk to the real worker program.
#pragma once

#include <espeak-ng/espeak_ng.h>

#include <string>

#include "engine_frames.h"
#include "espeak_voice_catalog.h"
#include "espeak_voice_listing.h"

namespace sapi {

inline SpeakOrder englishOrder(std::u16string text) {
  espeak_ng_InitializePath(nullptr);
  SpeakOrder order;
  order.languageVariant = "en-us";
  order.engineVoice =
      EspeakVoiceCatalog(listEspeakVoices()).resolve(order.languageVariant, VoiceGender::Male).value_or("");
  order.text = std::move(text);
  return order;
}

// A line that keeps a worker busy far longer than a test takes (hours of sound).
inline std::u16string longText() {
  std::u16string text;
  for (int i = 0; i < 2400; ++i) text += u"This long line keeps the speech engine busy for a good while. ";
  return text;
}

}  // namespace sapi
