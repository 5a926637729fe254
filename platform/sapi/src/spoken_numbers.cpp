#include "spoken_numbers.h"

namespace sapi {
namespace {

bool isDigitAt(const QString& text, qsizetype i) {
  return i >= 0 && i < text.size() && text[i].isDigit();
}

bool isThousandsGroupAfter(const QString& text, qsizetype comma) {
  for (qsizetype i = comma + 1; i <= comma + 3; ++i)
    if (!isDigitAt(text, i)) return false;
  return !isDigitAt(text, comma + 4);
}

bool isPartOfNumber(const QString& text, qsizetype i) {
  if (isDigitAt(text, i)) return true;
  if (i <= 0 || i >= text.size() || !isDigitAt(text, i - 1) || !isDigitAt(text, i + 1)) return false;
  if (text[i] == QLatin1Char('.')) return true;
  return text[i] == QLatin1Char(',') && isThousandsGroupAfter(text, i);
}

}  // namespace

TextSpan wholeNumberAt(const QString& text, TextSpan word) {
  qsizetype start = word.position;
  if (word.length <= 0 || !isPartOfNumber(text, start)) return word;
  while (isPartOfNumber(text, start - 1)) --start;
  qsizetype end = word.position + 1;
  while (isPartOfNumber(text, end)) ++end;
  return {int(start), int(end - start)};
}

}  // namespace sapi
