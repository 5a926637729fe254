/*
 * Keeps the phoneme numbering as a table indexed by number, with the viseme each phoneme shows.
 * Names and espeak-ng mnemonics are mapped onto those numbers by linear search.
 */
#include "sapi/phoneme_numbers.h"

#include <array>
#include <iterator>

namespace sapi {
namespace {

struct Phone {
  const char* name;
  int viseme;
};

// Index = phoneme number. Punctuation and stress marks (1-9) show no mouth shape.
// clang-format off
constexpr std::array<Phone, 50> kPhones = {{
    {"", 0},   {"-", 0},  {"!", 0},  {"&", 0},  {",", 0},  {".", 0},  {"?", 0},  {"_", 0},  {"1", 0},  {"2", 0},
    {"aa", 2}, {"ae", 1}, {"ah", 1}, {"ao", 3}, {"aw", 9}, {"ax", 1}, {"ay", 11}, {"b", 21}, {"ch", 16}, {"d", 19},
    {"dh", 17}, {"eh", 4}, {"er", 5}, {"ey", 4}, {"f", 18}, {"g", 20}, {"h", 12}, {"ih", 6}, {"iy", 6}, {"jh", 16},
    {"k", 20}, {"l", 14}, {"m", 21}, {"n", 19}, {"ng", 20}, {"ow", 8}, {"oy", 10}, {"p", 21}, {"r", 13}, {"s", 15},
    {"sh", 16}, {"t", 19}, {"th", 17}, {"uh", 4}, {"uw", 7}, {"v", 18}, {"w", 7}, {"y", 6}, {"z", 15}, {"zh", 16},
}};
// clang-format on

}  // namespace

// The search starts at 1, so the empty name at index 0 never matches; "b" gives 17, and an unknown
// name gives kPhonemeSilence.
int phonemeNamed(std::string_view name) {
  for (size_t i = 1; i < kPhones.size(); ++i)
    if (name == kPhones[i].name) return int(i);
  return kPhonemeSilence;
}

// Zero, negative or too-large numbers show no mouth shape and give 0.
int visemeOfPhoneme(int phoneme) {
  return phoneme > 0 && phoneme < int(kPhones.size()) ? kPhones[size_t(phoneme)].viseme : 0;
}

// Exact mnemonics go through kMap. A longer mnemonic that is not listed falls back to its first
// character, and a single letter missing from the map gets one of the four fallbacks below or
// kPhonemeSilence.
int phonemeOfEspeak(std::string_view m) {
  // clang-format off
  static constexpr std::pair<std::string_view, std::string_view> kMap[] = {
      {"a", "ae"}, {"a#", "ax"}, {"A:", "aa"}, {"A@", "aa"}, {"aa", "aa"}, {"aI", "ay"}, {"aU", "aw"},
      {"@", "ax"}, {"@L", "ax"}, {"@2", "ax"}, {"@5", "ax"}, {"3", "er"}, {"3:", "er"}, {"E", "eh"}, {"e@", "eh"},
      {"eI", "ey"}, {"i", "iy"}, {"i:", "iy"}, {"i@", "iy"}, {"I", "ih"}, {"I2", "ih"}, {"I#", "ih"},
      {"0", "ao"}, {"O:", "ao"}, {"O@", "ao"}, {"o@", "ao"}, {"OI", "oy"}, {"oU", "ow"}, {"U", "uh"},
      {"U@", "uh"}, {"u:", "uw"}, {"V", "ah"}, {"b", "b"}, {"tS", "ch"}, {"d", "d"}, {"D", "dh"}, {"f", "f"},
      {"g", "g"}, {"h", "h"}, {"dZ", "jh"}, {"k", "k"}, {"l", "l"}, {"m", "m"}, {"n", "n"}, {"N", "ng"},
      {"p", "p"}, {"r", "r"}, {"r-", "r"}, {"s", "s"}, {"S", "sh"}, {"t", "t"}, {"T", "th"}, {"v", "v"},
      {"w", "w"}, {"j", "y"}, {"z", "z"}, {"Z", "zh"},
  };
  // clang-format on
  // Every phoneme of a long speech comes here: our numbers are looked up once.
  static const std::array<int, std::size(kMap)> kNumbers = [] {
    std::array<int, std::size(kMap)> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = phonemeNamed(kMap[i].second);
    return numbers;
  }();
  for (size_t i = 0; i < std::size(kMap); ++i)
    if (m == kMap[i].first) return kNumbers[i];
  // Language variants add marks to the base mnemonic ("e", "o", "a:"): its first letter decides.
  if (!m.empty() && m.size() > 1) return phonemeOfEspeak(m.substr(0, 1));
  if (m == "e") return phonemeNamed("eh");
  if (m == "o") return phonemeNamed("ow");
  if (m == "u") return phonemeNamed("uw");
  if (m == "x") return phonemeNamed("h");
  return kPhonemeSilence;
}

}  // namespace sapi
