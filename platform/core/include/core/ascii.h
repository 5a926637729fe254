// ASCII letter case and blanks, for names, keywords and protocol words whose case never depends on
// the user's locale: only A-Z and a-z change case, every other byte stays as it is.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string asciiLowerCase(std::string_view text);
std::string asciiUpperCase(std::string_view text);
// Equal but for the case of ASCII letters.
bool sameAsciiText(std::string_view a, std::string_view b);
bool startsWithAsciiText(std::string_view text, std::string_view prefix);

// The blanks of a line of a settings file.
inline constexpr std::string_view kLineBlanks = " \t\r\n";
// Space and every control byte below it (0 to 32), the blanks of the mail formats.
inline constexpr std::array<char, 33> kSpaceAndControlBytes = [] {
  std::array<char, 33> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
  return bytes;
}();
inline constexpr std::string_view kSpaceAndControls{kSpaceAndControlBytes.data(),
                                                    kSpaceAndControlBytes.size()};

// The text without the given blanks at either end, or at the start or end only (views into it).
std::string_view trimmed(std::string_view text, std::string_view blanks = kLineBlanks);
std::string_view trimmedLeft(std::string_view text, std::string_view blanks = kLineBlanks);
std::string_view trimmedRight(std::string_view text, std::string_view blanks = kLineBlanks);

}  // namespace core
