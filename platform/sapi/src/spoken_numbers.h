// Where a word the engine reports inside a number really stands.
#pragma once

#include <string_view>

namespace sapi {

struct TextSpan {
  int position = 0;
  int length = 0;
  bool operator==(const TextSpan&) const = default;
};

// espeak-ng says a number as several words and reports all but the first one character into
// the number ("2007": "two" on "2007", then "thousand" and "seven" on "007 "). A reported word
// that starts on a number is that whole number: digits, a decimal point between digits and
// thousands separators (a comma before a group of three digits). Any other word stays as it is.
// Positions count the text's UTF-16 units.
TextSpan wholeNumberAt(std::u16string_view text, TextSpan word);

}  // namespace sapi
