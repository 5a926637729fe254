// Script lines and typed lines are trimmed of spaces only: tabs and other white space are part of
// the text the user wrote.
#pragma once

#include <QString>

inline QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}
