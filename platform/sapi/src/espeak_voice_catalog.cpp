/*
 * Resolves a language-and-variant request against the voice and variant lists espeak-ng reported.
 * resolve splits the request at "+", voiceFor picks a voice, and variantFor picks a named variant
 * or one chosen by gender. Every comparison ignores case, and the catalog only reads its lists,
 * handing out pointers into them.
 */
#include "espeak_voice_catalog.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace sapi {
namespace {

// Case-insensitive equality; sizes are compared first, so strncasecmp never reads past the shorter
// view.
bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// espeak-ng writes blanks in its voice names as "_" on its command line; both spellings match.
bool sameName(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char a = name[i] == ' ' ? '_' : name[i], b = wanted[i] == ' ' ? '_' : wanted[i];
    if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
      return false;
  }
  return true;
}

}  // namespace

// Everything after the last slash, or the whole identifier when it has none.
std::string_view espeakVoiceFile(std::string_view identifier) {
  const size_t slash = identifier.rfind('/');
  return slash == std::string_view::npos ? identifier : identifier.substr(slash + 1);
}

// A strictly lower priority number replaces the current best, so on a tie the voice espeak-ng
// listed first keeps it.
const EspeakVoiceEntry* EspeakVoiceCatalog::bestForLanguage(std::string_view language) const {
  const EspeakVoiceEntry* best = nullptr;
  int bestPriority = 0;
  for (const EspeakVoiceEntry& voice : lists_.voices)
    for (const auto& [tag, priority] : voice.languages)
      if (sameText(tag, language) && (!best || priority < bestPriority)) {
        best = &voice;
        bestPriority = priority;
      }
  return best;
}

const EspeakVoiceEntry* EspeakVoiceCatalog::voiceFor(std::string_view language) const {
  if (language.empty()) return nullptr;
  if (const EspeakVoiceEntry* voice = bestForLanguage(language)) return voice;
  for (const EspeakVoiceEntry& voice : lists_.voices)
    if (sameText(voice.identifier, language) || sameText(espeakVoiceFile(voice.identifier), language) ||
        sameName(voice.name, language))
      return &voice;
  // Only the part before the first dash is tried: "en-gb-x" falls back to "en", while a tag
  // without a dash gives nothing.
  const size_t dash = language.find('-');
  return dash == std::string_view::npos ? nullptr : bestForLanguage(language.substr(0, dash));
}

std::optional<std::string> EspeakVoiceCatalog::variantFor(std::string_view variant,
                                                          VoiceGender gender) const {
  if (!variant.empty())
    for (const EspeakVariantEntry& v : lists_.variants)
      if (sameText(v.file, variant) || sameName(v.name, variant)) return v.file;
  // The voices themselves are male: a male voice does without its variant.
  if (gender != VoiceGender::Female) return std::string();
  // A female voice whose variant name matched nothing takes the first female variant in
  // espeak-ng's order; with none, the whole resolve fails.
  for (const EspeakVariantEntry& v : lists_.variants)
    if (v.gender == VoiceGender::Female) return v.file;
  return std::nullopt;
}

std::optional<std::string> EspeakVoiceCatalog::resolve(std::string_view languageVariant,
                                                       VoiceGender gender) const {
  const size_t plus = languageVariant.find('+');
  const std::string_view language = languageVariant.substr(0, plus);
  const std::string_view variantName =
      plus == std::string_view::npos ? std::string_view() : languageVariant.substr(plus + 1);
  const EspeakVoiceEntry* voice = voiceFor(language);
  if (!voice) return std::nullopt;
  const std::optional<std::string> variant = variantFor(variantName, gender);
  if (!variant) return std::nullopt;
  // An empty variant means the bare voice: "en-gb" gives the identifier alone, while "en-gb+f2"
  // appends "+f2".
  return variant->empty() ? voice->identifier : voice->identifier + "+" + *variant;
}

}  // namespace sapi
