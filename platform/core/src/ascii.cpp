/*
 * Case changes, case-blind comparisons and trimming of text taken byte by byte; the trimming
 * functions return views into the caller's text, so that text must outlive them.
 */
#include "core/ascii.h"

#include <algorithm>

namespace core {

std::string asciiLowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), asciiLower);
  return result;
}

std::string asciiUpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), asciiUpper);
  return result;
}

bool sameAsciiText(std::string_view a, std::string_view b) {
  // The four-iterator std::equal compares lengths first, so texts of different lengths are unequal
  // without any byte being read past an end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool startsWithAsciiText(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text.
  return text.size() >= prefix.size() && sameAsciiText(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmedLeft(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // Text made only of blanks, or empty, gives an empty view rather than a substr at npos.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimmedRight(std::string_view text, std::string_view blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimmed(std::string_view text, std::string_view blanks) {
  // Right first, then left: trimmed("  ab ", " ") gives "ab".
  return trimmedLeft(trimmedRight(text, blanks), blanks);
}

}  // namespace core
