// Text as the system reads and writes it: the "ANSI" code page is UTF-8, bytes that are not valid
// UTF-8 are read as Windows-1252, and a file that starts with FF FE is UTF-16LE.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace core {

// Decodes ANSI bytes: each valid UTF-8 sequence as UTF-8, every other byte as Windows-1252.
QString fromAnsi(std::string_view bytes);
// The same text as UTF-8 bytes; valid UTF-8 comes back unchanged.
std::string ansiToUtf8(std::string_view bytes);
// Encodes text in the ANSI code page (UTF-8).
std::string toAnsi(const QString& text);

// True when the bytes begin with the UTF-16LE byte-order mark FF FE.
bool hasUtf16LeBom(std::string_view bytes);
// Decodes the contents of a text file: UTF-16LE after FF FE (the mark is dropped), ANSI otherwise.
QString decodeTextFile(std::string_view bytes);
// Decodes a text document by its byte-order mark: more than two bytes starting with FF FE are
// UTF-16LE after the mark, starting with FE FF UTF-16BE; anything else, UTF-8 included, is ANSI.
QString decodeMarkedText(std::string_view bytes);
// UTF-16LE bytes of the text, with the FF FE mark in front when `withBom`.
std::string toUtf16Le(const QString& text, bool withBom);
// Decodes UTF-16LE bytes (no mark expected); a lone surrogate becomes U+FFFD, an odd last byte is dropped.
QString fromUtf16Le(std::string_view bytes);

// The Unicode character that Windows-1252 assigns to one byte (the five unassigned bytes map to
// the C1 control of the same number).
char16_t windows1252ToUnicode(unsigned char byte);

}  // namespace core
