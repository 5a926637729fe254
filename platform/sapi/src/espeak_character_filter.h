// The characters the installed espeak-ng misreads (it reads or writes outside its memory on them),
// as scripts/scan-espeak-characters found them for each language of the voice table: they are
// replaced before the engine sees them, a digit of any script by its ASCII digit, anything else by
// a blank. Where the scan did not cover a language, it is kept from what any language misreads.
#pragma once

#include <bitset>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace sapi {

// Code points first..last of a language.
struct UnsafeRange {
  const char* language;
  char32_t first, last;
};

// The scan's result (espeak_unsafe_characters.inc): the code points it covered for each language,
// and what it found.
std::span<const UnsafeRange> scannedRanges();
std::span<const UnsafeRange> unsafeCharacters();

class EspeakCharacterFilter {
 public:
  // The filter of the language of a language and variant ("en-gb" for "en-gb+f2"), made once and kept.
  static const EspeakCharacterFilter& forLanguageVariant(std::string_view languageVariant);

  // The filter of a language from a scan's result (the table above, or another for a test).
  EspeakCharacterFilter(std::string_view language, std::span<const UnsafeRange> scanned,
                        std::span<const UnsafeRange> found);

  char32_t operator()(char32_t c) const {
    if (c < 0x80) return c;
    const bool unsafe = c < 0x10000 ? basic_.test(c) : inSupplementary(c);
    return unsafe ? replacement(c) : c;
  }

 private:
  bool inSupplementary(char32_t c) const;
  static char32_t replacement(char32_t c);

  std::bitset<0x10000> basic_;
  std::vector<std::pair<char32_t, char32_t>> supplementary_;  // sorted ranges apart from each other
};

}  // namespace sapi
