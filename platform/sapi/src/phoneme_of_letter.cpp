/*
 * Gives a rough phoneme for one letter: Latin letters, case-folded, use the table ("c", "q" and
 * "x" sound as "k"), other letters give "ax", and anything else gives 0.
 */
#include "sapi/phonemes.h"

namespace sapi {

int phonemeOfLetter(QChar letter) {
  static constexpr const char* kLetters[26] = {"ae", "b", "k",  "d", "eh", "f",  "g", "h", "ih",
                                               "jh", "k", "l",  "m", "n",  "ao", "p", "k", "r",
                                               "s",  "t", "ah", "v", "w",  "k",  "y", "z"};
  const char16_t c = letter.toLower().unicode();
  if (c >= u'a' && c <= u'z') return phonemeNamed(kLetters[c - u'a']);
  return letter.isLetter() ? phonemeNamed("ax") : 0;
}

}  // namespace sapi
