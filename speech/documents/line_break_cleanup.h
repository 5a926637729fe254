// Joining the lines of a text that were broken in the middle of a sentence (text taken from PDF
// files, web pages and e-mails), so that it is not spoken with a pause at every break.
#pragma once

#include <QString>

namespace LineBreakCleanup {

// The hard form also removes every empty line before joining.
enum class Form { Normal, Hard };

// Joins each CR LF that continues a sentence into one space and keeps the breaks that end a
// sentence, a keyword line or come before an indented line; then trims surrounding spaces.
void RemoveInappropriateReturns(QString& text, Form form);

}  // namespace LineBreakCleanup
