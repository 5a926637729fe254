// What the installed espeak-ng offers, read from its own voice list: the voices (identifier, name,
// languages with their priorities) and the variants (file name, name, gender). A language and variant of the
// voice table ("en-gb+f2": a language, and a variant after "+") is resolved against it to a name
// this espeak-ng accepts ("gmw/en+f2"), so the table does not depend on the names one version of
// espeak-ng happens to take.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sapi {

enum class VoiceGender { Unknown, Male, Female };

struct EspeakVoiceEntry {
  std::string identifier;                              // "gmw/en"
  std::string name;                                    // "English (Great Britain)"
  std::vector<std::pair<std::string, int>> languages;  // ("en-gb", 2): lower priority numbers fit better
  bool operator==(const EspeakVoiceEntry&) const = default;
};

struct EspeakVariantEntry {
  std::string file;  // "f2", what follows "+" in a voice name
  std::string name;  // "female2"
  VoiceGender gender = VoiceGender::Unknown;
  bool operator==(const EspeakVariantEntry&) const = default;
};

// The lists as espeak-ng gives them, in its order: what the synthesis worker reads at its start and
// sends its parent (espeak_voice_listing.h reads them).
struct EspeakVoiceList {
  std::vector<EspeakVoiceEntry> voices;
  std::vector<EspeakVariantEntry> variants;
  bool operator==(const EspeakVoiceList&) const = default;
};

// The file of a voice's identifier: "en" of "gmw/en".
std::string_view espeakVoiceFile(std::string_view identifier);

class EspeakVoiceCatalog {
 public:
  EspeakVoiceCatalog() = default;
  explicit EspeakVoiceCatalog(EspeakVoiceList lists) : lists_(std::move(lists)) {}

  // The name to hand espeak_SetVoiceByName for `languageVariant`, nothing when this espeak-ng has no such
  // language. The language part is matched as a language of a voice (the best priority wins), then
  // as a voice's identifier, file or name, then by its primary language alone ("fr" for "fr-fr").
  // The variant is matched by file or name; a missing one gives way to the first variant of
  // `gender` (a female voice stays female), or to none for a male voice.
  std::optional<std::string> resolve(std::string_view languageVariant, VoiceGender gender) const;

 private:
  const EspeakVoiceEntry* voiceFor(std::string_view language) const;
  const EspeakVoiceEntry* bestForLanguage(std::string_view language) const;
  std::optional<std::string> variantFor(std::string_view variant, VoiceGender gender) const;

  EspeakVoiceList lists_;
};

}  // namespace sapi
