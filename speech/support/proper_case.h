// "my table" -> "My Table": the first letter of each word upper-case, the rest lower-case, as the
// menus built from file names show them.
#pragma once

#include <QString>

inline QString ProperCase(const QString& text) {
  QString result = text.toLower();
  bool wordStart = true;
  for (QChar& c : result) {
    if (wordStart && c.isLetter()) c = c.toUpper();
    wordStart = c.isSpace();
  }
  return result;
}
