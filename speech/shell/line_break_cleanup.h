// Joining the lines of a text that were broken in the middle of a sentence (text taken from PDF
// files, web pages and e-mails), so that it is not spoken with a pause at every break.
#pragma once

#include <QString>
#include <cstdint>

namespace LineBreakCleanup {

// The hard form also removes every empty line before joining.
inline constexpr int16_t kHard = -1;
inline constexpr int16_t kNormal = 0;

// Joins each CR LF that continues a sentence into one space and keeps the breaks that end a
// sentence, a keyword line or come before an indented line; then trims surrounding spaces.
// `hard` is kHard for the hard form, any other value for the normal one.
void RemoveInappropriateReturns(QString& text, int16_t hard);

}  // namespace LineBreakCleanup
