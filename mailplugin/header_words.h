// Header text that readers must show as written: 8-bit text and text that would read as an encoded
// word go out as encoded words, display names as atoms or quoted strings.
#pragma once

#include <string>
#include <string_view>

#include "mail_message.h"

namespace smtp {

// The character set that names 8-bit text truthfully: UTF-8 when the bytes are valid UTF-8, else the
// single-byte set the message claims (Latin-1) or the one the system reads such bytes in.
std::string EightBitCharset(bool validUtf8, TCharSet declared);

// True when the text cannot stand in a header as it is: it holds 8-bit bytes, or "=?", which a
// reader would take for the start of an encoded word.
bool NeedsEncodedWords(std::string_view text);

// A display name as a header phrase: words of atom characters as they stand, other ASCII text as a
// quoted string, text that needs it as encoded words. Control characters become blanks, so a name
// can never start another header line.
std::string EncodePhrase(std::string_view name, TCharSet declared);

// A header line folded for readers that keep to the line limits: before a blank that has text on both
// sides and follows the value's first word, so that no line is longer than 78 characters where such a
// blank allows, nor longer than 76 when it holds an encoded word. A line within the limits stays whole.
TStringList FoldHeaderLine(std::string_view line);

// A header parameter: attribute="value" while the value can stand in a quoted string as it is (no
// 8-bit bytes, double quotes, backslashes or control characters), else the extended form
// attribute*=charset''value with the bytes percent-encoded, which readers take back exactly.
std::string HeaderParameter(std::string_view attribute, std::string_view value, TCharSet declared);

}  // namespace smtp
