#include "espeak_character_filter.h"

#include <QChar>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sapi {
namespace {

// kScannedRanges and kUnsafeCharacters.
#include "espeak_unsafe_characters.inc"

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
  static std::map<std::string, std::unique_ptr<EspeakCharacterFilter>> filters;
  std::string language(languageVariant.substr(0, languageVariant.find('+')));
  std::transform(language.begin(), language.end(), language.begin(), lower);
  std::lock_guard lock(mutex);
  auto& filter = filters[language];
  if (!filter) filter.reset(new EspeakCharacterFilter(language));
  return *filter;
}

EspeakCharacterFilter::EspeakCharacterFilter(std::string_view language) {
  // Every character any language misreads, less those the scan of this language found safe.
  std::vector<std::pair<char32_t, char32_t>> supplementary;
  auto mark = [&](char32_t first, char32_t last, bool unsafe) {
    for (char32_t c = first; c <= last && c < 0x10000; ++c) basic_.set(c, unsafe);
    if (last >= 0x10000 && unsafe) supplementary.emplace_back(std::max<char32_t>(first, 0x10000), last);
  };
  for (const UnsafeRange& r : kUnsafeCharacters) mark(r.first, r.last, true);
  for (const UnsafeRange& scanned : kScannedRanges) {
    if (scanned.language != language) continue;
    mark(scanned.first, scanned.last, false);
    std::erase_if(supplementary,
                  [&](const auto& r) { return scanned.first <= r.first && r.second <= scanned.last; });
  }
  for (const UnsafeRange& r : kUnsafeCharacters)
    if (r.language == language) mark(r.first, r.last, true);
  supplementary_ = std::move(supplementary);
  std::sort(supplementary_.begin(), supplementary_.end());
}

bool EspeakCharacterFilter::inSupplementary(char32_t c) const {
  auto after =
      std::upper_bound(supplementary_.begin(), supplementary_.end(), std::pair(c, char32_t(0x10FFFF)));
  return after != supplementary_.begin() && std::prev(after)->second >= c;
}

char32_t EspeakCharacterFilter::replacement(char32_t c) {
  const int digit = QChar::digitValue(c);
  return digit >= 0 && digit <= 9 ? char32_t(U'0' + digit) : U' ';
}

}  // namespace sapi
