/*
 * Builds and keeps one character filter per language from the scan's table. Each filter holds a
 * bitset for code points below 0x10000 and sorted, merged ranges above it, which operator() in the
 * header checks before replacing a misread code point.
 */
#include "espeak_character_filter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "unicode_digits.h"

namespace sapi {
namespace {

// kScannedRanges and kUnsafeCharacters.
#include "espeak_unsafe_characters.inc"

// Goes through unsigned char, since std::tolower on a negative char other than EOF is undefined.
char lower(char c) {
  return char(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::span<const UnsafeRange> scannedRanges() {
  return kScannedRanges;
}

std::span<const UnsafeRange> unsafeCharacters() {
  return kUnsafeCharacters;
}

const EspeakCharacterFilter& EspeakCharacterFilter::forLanguageVariant(std::string_view languageVariant) {
  static std::mutex mutex;
  // Never destroyed: a voice's thread may still speak while the process's statics are destroyed.
  static auto& filters = *new std::map<std::string, std::unique_ptr<EspeakCharacterFilter>>;
  // Only the part before '+' keys the cache, so "en-GB+f2" and "en-gb" share one filter.
  std::string language(languageVariant.substr(0, languageVariant.find('+')));
  std::transform(language.begin(), language.end(), language.begin(), lower);
  std::lock_guard lock(mutex);
  // The lock covers both lookup and creation, so two threads asking for one language get the same
  // filter.
  auto& filter = filters[language];
  if (!filter) filter = std::make_unique<EspeakCharacterFilter>(language, kScannedRanges, kUnsafeCharacters);
  return *filter;
}

EspeakCharacterFilter::EspeakCharacterFilter(std::string_view language, std::span<const UnsafeRange> scanned,
                                             std::span<const UnsafeRange> found) {
  // Every character any language misreads, less those the scan of this language found safe.
  std::vector<std::pair<char32_t, char32_t>> supplementary;
  auto mark = [&](char32_t first, char32_t last, bool unsafe) {
    // The bitset takes only code points below 0x10000. Above it, only unsafe ranges are recorded,
    // so clearing one there means erasing ranges instead.
    for (char32_t c = first; c <= last && c < 0x10000; ++c) basic_.set(c, unsafe);
    if (last >= 0x10000 && unsafe) supplementary.emplace_back(std::max<char32_t>(first, 0x10000), last);
  };
  // Order matters: every language's findings go in first, then this language's scanned ranges are
  // cleared, then its own findings are set again, so they win over the clearing.
  for (const UnsafeRange& r : found) mark(r.first, r.last, true);
  for (const UnsafeRange& own : scanned) {
    if (own.language != language) continue;
    mark(own.first, own.last, false);
    // Only supplementary ranges lying wholly within the scanned range are dropped.
    std::erase_if(supplementary, [&](const auto& r) { return own.first <= r.first && r.second <= own.last; });
  }
  for (const UnsafeRange& r : found)
    if (r.language == language) mark(r.first, r.last, true);
  // Languages find the same characters: ranges that overlap become one, for the search by first.
  std::sort(supplementary.begin(), supplementary.end());
  for (const auto& r : supplementary) {
    // Touching ranges merge too: (0x10000,0x10005) followed by (0x10006,0x10010) becomes
    // (0x10000,0x10010).
    if (!supplementary_.empty() && supplementary_.back().second + 1 >= r.first)
      supplementary_.back().second = std::max(supplementary_.back().second, r.second);
    else
      supplementary_.push_back(r);
  }
}

bool EspeakCharacterFilter::inSupplementary(char32_t c) const {
  // Finds the first range starting after c. Pairing c with 0x10FFFF also skips past a range
  // starting at c itself, so the range before is the only candidate.
  auto after =
      std::upper_bound(supplementary_.begin(), supplementary_.end(), std::pair(c, char32_t(0x10FFFF)));
  return after != supplementary_.begin() && std::prev(after)->second >= c;
}

char32_t EspeakCharacterFilter::replacement(char32_t c) {
  const int digit = digitValueOf(c);
  // A digit value of 3 becomes '3'; a negative value, meaning no digit, becomes a blank.
  return digit >= 0 && digit <= 9 ? char32_t(U'0' + digit) : U' ';
}

}  // namespace sapi
