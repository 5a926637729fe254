// The digits of every script, as Qt's QChar knows them, for code that must not load Qt (the
// synthesis worker) and must still read text exactly as the library does.
#pragma once

namespace sapi {

// A decimal digit of any script (general category Nd), as QChar::isDigit.
bool isDecimalDigit(char32_t c);
// The value of a digit of any script, superscripts and the like included; -1 for anything else, as
// QChar::digitValue.
int digitValueOf(char32_t c);

}  // namespace sapi
