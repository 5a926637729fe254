// Uuencoded lines: a count character, then groups of four characters for three bytes each. Value 0 is
// the backquote, values 1 to 63 are the characters of codes 33 to 95.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mime_codec.h"

namespace smtp {

inline constexpr std::size_t kUUChunkSize = 45;  // bytes per 61-character line

// A blank or a backquote gives 0, codes 33 to 95 give code - 32; anything else raises EInOutError
// "Invalid Character".
uint8_t UUCharValue(char c);

// One line for up to 45 bytes: the count character, then n + 1 characters per group of n bytes.
std::string UUEncodeLine(std::string_view bytes);

// The bytes of one line, never more than its count character asks for nor more than its characters
// carry (a short group of k characters carries k - 1 bytes), and at most `maxLen`.
std::string UUDecodeLine(std::string_view line, std::size_t maxLen = kNoLimit);

// True for a line "begin" (any case) whose trimmed rest starts with a number, such as "begin 644 x.bin".
bool IsUUBeginLine(std::string_view line);

// The file name of a "begin" line: after its first ten characters, the text in double quotes, or up
// to the first blank.
std::string UUFileName(std::string_view line);

}  // namespace smtp
