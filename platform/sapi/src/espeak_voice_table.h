// The voices offered on espeak-ng: a fixed choice, so that voice numbers stay the same from one
// start to the next. Each is resolved against the installed espeak-ng's own voice list.
#pragma once

#include <span>

namespace sapi {

struct EspeakTableVoice {
  const char* token;
  const char* name;
  const char* gender;
  const char* language;         // hexadecimal LCID
  const char* languageVariant;  // the language and variant to look for: "en-gb+f2"
  const char* description;
};

std::span<const EspeakTableVoice> espeakVoiceTable();

}  // namespace sapi
