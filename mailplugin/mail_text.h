// Byte-string helpers of the mail plug-in. Its text is single-byte: letter case is folded for ASCII
// letters only, and trimming drops every byte of code 32 and below, as the mail formats expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace smtp {

using TStringList = std::vector<std::string>;

// Fields and lines of the plug-in hold at most this many characters; longer values are cut.
inline constexpr std::size_t kMaxFieldLength = 255;

std::string cut255(std::string_view text);
// At most `limit` bytes; when the text is UTF-8 the cut backs off to the start of a character, so
// no character is left broken.
std::string cutOnCharacter(std::string_view text, std::size_t limit = kMaxFieldLength);
// At most `limit` bytes of UTF-8 text, backed off to the start of a character.
std::string cutUtf8(std::string_view text, std::size_t limit);
// A file name cut as cutOnCharacter cuts (or on a character of `charset`, when named), but from the
// end of its stem, so that a short extension (".pdf", up to 16 bytes, no blank) stays and tells what
// the file holds.
std::string cutFileName(std::string_view name, std::size_t limit = kMaxFieldLength,
                        std::string_view charset = {});
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
bool sameText(std::string_view a, std::string_view b);
bool startsWithText(std::string_view text, std::string_view prefix);  // ignoring ASCII case
// Position of the first occurrence of `needle`, ignoring ASCII case; npos when none.
std::size_t findText(std::string_view text, std::string_view needle);

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line; a final line end adds no
// empty line after it.
TStringList splitLines(std::string_view text);
// Every line followed by CR LF.
std::string joinLines(const TStringList& lines);

// The value of a hexadecimal digit in either case, -1 for any other character.
int hexDigitValue(char c);

// Letters, digits and the symbols a mail atom may hold ("!#$%&'*+-/=?^_`{|}~"), ASCII only.
bool isAtomCharacter(char c);

// True when some byte is above 127.
bool holdsEightBit(std::string_view text);
// True when the bytes are valid UTF-8 (pure ASCII is).
bool isValidUtf8(std::string_view text);

// The last path component of a file name.
std::string extractFileName(std::string_view path);
// The extension with its dot (".txt"), empty when the last component has none.
std::string extractFileExt(std::string_view path);

}  // namespace smtp
