/*
 * Spells a four-character code as a four-character string, most significant byte first.
 */
#include "quicktime/movie_types.h"

namespace qt {

std::string fourCCText(OSType code) {
  std::string text(4, ' ');
  // The shift falls from 24 for the first character to 0 for the last, and each byte is copied as
  // it is.
  for (int i = 0; i < 4; ++i) text[i] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

}  // namespace qt
