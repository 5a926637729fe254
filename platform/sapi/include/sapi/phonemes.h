// Our phoneme numbers (sapi/phoneme_numbers.h), and the fake engine's phoneme for a letter.
#pragma once

#include <QChar>

#include "sapi/phoneme_numbers.h"

namespace sapi {

// The phoneme the fake engine speaks for a letter; 0 for a character that is not a letter.
int phonemeOfLetter(QChar letter);

}  // namespace sapi
