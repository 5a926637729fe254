// Parsing of addresses and header values, and writing a string list to a file.
#pragma once

#include <string>
#include <string_view>

#include "mail_address.h"
#include "mail_text.h"

namespace smtp {

// The text trimmed, then without every double quote at its start and at its end.
std::string StripQuotes(std::string_view text);

// The value of a parameter inside a header value ("boundary" in multipart/mixed; boundary="abc" gives
// abc): the text after the first occurrence of the name (any case) and the character after it, in
// double quotes or up to a blank, without a final ";".
std::string GetHeaderParam(std::string_view param, std::string_view value);

// The character set a parameter's value is written in: the one its extended form names
// (filename*=gb18030''...), else the one of the first encoded word in it; empty when it names none.
std::string HeaderParamCharset(std::string_view param, std::string_view value);

// The characters before the first blank or ";", trimmed: the media type of a Content-Type value.
std::string GetHeaderToken(std::string_view value);

// Fills `address` from "Name <address>", "address (Name)" or a bare address. A "<" without a ">"
// after it raises EMailError "Unable to parse email address".
void ParseAddress(std::string_view text, TvxMailAddress& address);

// Creates or replaces the file with every entry followed by CR LF; raises EInOutError on failure.
void SaveListToFile(const TStringList& list, const std::string& fileName);

}  // namespace smtp
