/*
 * Maps code points to digit values through a table of runs sorted by their first code point. Each
 * run covers consecutive code points whose values count up by one. runOf binary-searches that
 * table, and both public functions answer from the run it finds.
 */
#include "unicode_digits.h"

#include <algorithm>
#include <iterator>

namespace sapi {
namespace {

// Runs of code points whose digit values count up from `value`. Made from Qt's own tables; the
// test unicode_digits_test checks every code point against them.
struct DigitRun {
  // An inclusive range: both first and last belong to the run.
  char32_t first, last;
  // The digit value of `first`; each later code point in the run adds one.
  int value;
  // True when the run counts for isDecimalDigit; other runs give only a digit value.
  bool decimal;
};

// clang-format off
constexpr DigitRun kDigitRuns[] = {
    {0x0030, 0x0039, 0, true},
    {0x00B2, 0x00B3, 2, false},
    {0x00B9, 0x00B9, 1, false},
    {0x0660, 0x0669, 0, true},
    {0x06F0, 0x06F9, 0, true},
    {0x07C0, 0x07C9, 0, true},
    {0x0966, 0x096F, 0, true},
    {0x09E6, 0x09EF, 0, true},
    {0x0A66, 0x0A6F, 0, true},
    {0x0AE6, 0x0AEF, 0, true},
    {0x0B66, 0x0B6F, 0, true},
    {0x0BE6, 0x0BEF, 0, true},
    {0x0C66, 0x0C6F, 0, true},
    {0x0CE6, 0x0CEF, 0, true},
    {0x0D66, 0x0D6F, 0, true},
    {0x0DE6, 0x0DEF, 0, true},
    {0x0E50, 0x0E59, 0, true},
    {0x0ED0, 0x0ED9, 0, true},
    {0x0F20, 0x0F29, 0, true},
    {0x1040, 0x1049, 0, true},
    {0x1090, 0x1099, 0, true},
    {0x1369, 0x1371, 1, false},
    {0x17E0, 0x17E9, 0, true},
    {0x1810, 0x1819, 0, true},
    {0x1946, 0x194F, 0, true},
    {0x19D0, 0x19D9, 0, true},
    {0x19DA, 0x19DA, 1, false},
    {0x1A80, 0x1A89, 0, true},
    {0x1A90, 0x1A99, 0, true},
    {0x1B50, 0x1B59, 0, true},
    {0x1BB0, 0x1BB9, 0, true},
    {0x1C40, 0x1C49, 0, true},
    {0x1C50, 0x1C59, 0, true},
    {0x2070, 0x2070, 0, false},
    {0x2074, 0x2079, 4, false},
    {0x2080, 0x2089, 0, false},
    {0x2460, 0x2468, 1, false},
    {0x2474, 0x247C, 1, false},
    {0x2488, 0x2490, 1, false},
    {0x24EA, 0x24EA, 0, false},
    {0x24F5, 0x24FD, 1, false},
    {0x24FF, 0x24FF, 0, false},
    {0x2776, 0x277E, 1, false},
    {0x2780, 0x2788, 1, false},
    {0x278A, 0x2792, 1, false},
    {0xA620, 0xA629, 0, true},
    {0xA8D0, 0xA8D9, 0, true},
    {0xA900, 0xA909, 0, true},
    {0xA9D0, 0xA9D9, 0, true},
    {0xA9F0, 0xA9F9, 0, true},
    {0xAA50, 0xAA59, 0, true},
    {0xABF0, 0xABF9, 0, true},
    {0xFF10, 0xFF19, 0, true},
    {0x104A0, 0x104A9, 0, true},
    {0x10A40, 0x10A43, 1, false},
    {0x10D30, 0x10D39, 0, true},
    {0x10E60, 0x10E68, 1, false},
    {0x11052, 0x1105A, 1, false},
    {0x11066, 0x1106F, 0, true},
    {0x110F0, 0x110F9, 0, true},
    {0x11136, 0x1113F, 0, true},
    {0x111D0, 0x111D9, 0, true},
    {0x112F0, 0x112F9, 0, true},
    {0x11450, 0x11459, 0, true},
    {0x114D0, 0x114D9, 0, true},
    {0x11650, 0x11659, 0, true},
    {0x116C0, 0x116C9, 0, true},
    {0x11730, 0x11739, 0, true},
    {0x118E0, 0x118E9, 0, true},
    {0x11950, 0x11959, 0, true},
    {0x11C50, 0x11C59, 0, true},
    {0x11D50, 0x11D59, 0, true},
    {0x11DA0, 0x11DA9, 0, true},
    {0x16A60, 0x16A69, 0, true},
    {0x16AC0, 0x16AC9, 0, true},
    {0x16B50, 0x16B59, 0, true},
    {0x1D7CE, 0x1D7D7, 0, true},
    {0x1D7D8, 0x1D7E1, 0, true},
    {0x1D7E2, 0x1D7EB, 0, true},
    {0x1D7EC, 0x1D7F5, 0, true},
    {0x1D7F6, 0x1D7FF, 0, true},
    {0x1E140, 0x1E149, 0, true},
    {0x1E2F0, 0x1E2F9, 0, true},
    {0x1E950, 0x1E959, 0, true},
    {0x1F100, 0x1F100, 0, false},
    {0x1F101, 0x1F10A, 0, false},
    {0x1FBF0, 0x1FBF9, 0, true},
};
// clang-format on

const DigitRun* runOf(char32_t c) {
  // upper_bound needs the table sorted by `first` with no overlapping runs. It finds the first run
  // that starts after c, so only the run before it can hold c.
  const auto after = std::upper_bound(std::begin(kDigitRuns), std::end(kDigitRuns), c,
                                      [](char32_t v, const DigitRun& run) { return v < run.first; });
  // c lies below the start of the first run.
  if (after == std::begin(kDigitRuns)) return nullptr;
  const DigitRun* run = std::prev(after);
  // Example with runs 0x10–0x19 and 0x30–0x35: c = 0x12 lands in the first run, while c = 0x20
  // falls past its last and gives nullptr.
  return c <= run->last ? run : nullptr;
}

}  // namespace

bool isDecimalDigit(char32_t c) {
  const DigitRun* run = runOf(c);
  return run && run->decimal;
}

int digitValueOf(char32_t c) {
  const DigitRun* run = runOf(c);
  // Example: in a run starting at 0x40 with value 1, c = 0x43 gives 1 + 3 = 4.
  return run ? run->value + int(c - run->first) : -1;
}

}  // namespace sapi
