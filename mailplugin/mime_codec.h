// Base64 lines and the encoded words of header values. The line routines work on single-byte text;
// the encoder feeds them 57-byte chunks, the decoder one received line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail_text.h"

namespace smtp {

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
inline constexpr std::size_t kBase64ChunkSize = 57;  // bytes per 76-character line

// 0 to 63 for the characters of the alphabet, 255 for the pad "="; anything else raises
// EInOutError "Invalid Character".
uint8_t Base64CharValue(char c);

// One line of base64 text for up to 57 bytes: each group of n bytes gives n + 1 characters, then "="
// pads the line to a multiple of four. No line end.
std::string Base64EncodeLine(std::string_view bytes);

// The bytes of one base64 line, at most `maxLen`; blanks and tabs at its end are ignored. A short last group
// counts its missing characters as padding, so a group of k characters gives k - 1 bytes; every "=" ending
// the line drops one byte.
std::string Base64DecodeLine(std::string_view line, std::size_t maxLen = kNoLimit);

// The bytes of one whole encoded word ("=?charset?B|Q?text?="); nothing when the text is not one.
std::optional<std::string> DecodeEncodedWord(std::string_view word);

// The character set the first encoded word in `text` names ("gb18030" in "=?gb18030?B?...?="); empty
// when the text holds none.
std::string_view EncodedWordCharset(std::string_view text);

// Text in which encoded words stand as words between blanks (a quoted display name or a file name,
// as many mailers write them): those words decoded, the blanks between two of them dropped, every
// other blank kept.
std::string DecodeWordsBetweenBlanks(std::string_view text);

// A header value with every encoded word (=?charset?B|Q?text?=) decoded to its bytes, then cut to
// `limit` bytes on a character of the set of the word the cut falls in. A word whose base64 text does not
// decode stays as written; a word without its closing "?=" cuts the value before it.
std::string DecodeEncodedWords(std::string_view text, std::size_t limit = kMaxFieldLength);

// The text as base64 encoded words of `charset` ("=?utf-8?B?...?="), each at most 66 characters, so
// that one fits a 76-character header line after a label of ten columns; with "utf-8" no character is
// split between two words.
std::vector<std::string> EncodeWords(std::string_view text, std::string_view charset);

// The bytes of the text of a Q-encoded word (underscores already turned into blanks): the first line
// of its quoted-printable decoding.
std::string DecodeQText(std::string_view text, std::size_t maxLen = kNoLimit);

}  // namespace smtp
