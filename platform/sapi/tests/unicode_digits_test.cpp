// The worker reads digits without Qt: every code point must read as the library reads it with
// QChar, or a number's word events and the characters kept from the engine would differ between them.
#include <gtest/gtest.h>

#include <QChar>

#include "unicode_digits.h"

namespace sapi {
namespace {

TEST(UnicodeDigits, EveryCodePointReadsAsQtReadsIt) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    if (isDecimalDigit(c) != QChar::isDigit(c) || digitValueOf(c) != QChar::digitValue(c)) {
      ++mismatches;
      ADD_FAILURE() << std::hex << "U+" << uint32_t(c) << ": isDigit " << QChar::isDigit(c) << ", digitValue "
                    << std::dec << QChar::digitValue(c);
    }
  }
}

}  // namespace
}  // namespace sapi
