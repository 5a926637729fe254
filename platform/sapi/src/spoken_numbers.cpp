/*
 * Widens a word the engine reports into the whole number it falls in. It does this by scanning
 * outward from the word's first character over digits, decimal points and thousands commas.
 */
#include "spoken_numbers.h"

#include "unicode_digits.h"

namespace sapi {
namespace {

using Index = std::ptrdiff_t;

bool isDigitAt(std::u16string_view text, Index i) {
  return i >= 0 && i < Index(text.size()) && isDecimalDigit(text[size_t(i)]);
}

// A comma counts only before exactly three digits. In "1,234" it does, but in "1,23" or "1,2345"
// it does not.
bool isThousandsGroupAfter(std::u16string_view text, Index comma) {
  for (Index i = comma + 1; i <= comma + 3; ++i)
    if (!isDigitAt(text, i)) return false;
  return !isDigitAt(text, comma + 4);
}

bool isPartOfNumber(std::u16string_view text, Index i) {
  if (isDigitAt(text, i)) return true;
  // A point or comma must sit between two digits, so "5." or ",5" ends the number at the digit.
  if (i <= 0 || i >= Index(text.size()) || !isDigitAt(text, i - 1) || !isDigitAt(text, i + 1)) return false;
  if (text[size_t(i)] == u'.') return true;
  return text[size_t(i)] == u',' && isThousandsGroupAfter(text, i);
}

}  // namespace

TextSpan wholeNumberAt(std::u16string_view text, TextSpan word) {
  Index start = word.position;
  if (word.length <= 0 || !isPartOfNumber(text, start)) return word;
  while (isPartOfNumber(text, start - 1)) --start;
  // In "1,234.5 x", a word at 2 scans back over "," to 0 and forward over "." to 7, giving {0, 7}.
  Index end = word.position + 1;
  while (isPartOfNumber(text, end)) ++end;
  return {int(start), int(end - start)};
}

}  // namespace sapi
