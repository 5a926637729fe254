#include "espeak_voice_listing.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace sapi {
namespace {

// The list holds each language as a priority byte, the language and its terminating zero, and ends
// with a zero byte.
std::vector<std::pair<std::string, int>> languagesOf(const char* list) {
  std::vector<std::pair<std::string, int>> languages;
  for (const char* p = list; p && *p; p += std::strlen(p + 1) + 2) languages.emplace_back(p + 1, int(*p));
  return languages;
}

VoiceGender genderOf(unsigned char gender) {
  return gender == 1 ? VoiceGender::Male : gender == 2 ? VoiceGender::Female : VoiceGender::Unknown;
}

}  // namespace

EspeakVoiceList listEspeakVoices() {
  EspeakVoiceList list;
  for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
    const std::string identifier = (*v)->identifier ? (*v)->identifier : "";
    // MBROLA voices speak only through an outside program that is not part of this platform.
    if (identifier.empty() || identifier.starts_with("mb/")) continue;
    list.voices.push_back({identifier, (*v)->name ? (*v)->name : "", languagesOf((*v)->languages)});
  }
  espeak_VOICE variantSpec{};
  variantSpec.languages = "variant";
  for (const espeak_VOICE** v = espeak_ListVoices(&variantSpec); v && *v; ++v) {
    if (!(*v)->identifier) continue;
    list.variants.push_back({std::string(espeakVoiceFile((*v)->identifier)), (*v)->name ? (*v)->name : "",
                             genderOf((*v)->gender)});
  }
  return list;
}

}  // namespace sapi
