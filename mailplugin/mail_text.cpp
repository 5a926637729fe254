/*
 * Text helpers used across the plug-in. They provide byte-limited cuts that try not to split a
 * character, and ASCII case and trimming wrappers over the core library. They also cover splitting
 * and joining lines, path pieces and small character tests. Every limit counts bytes.
 */
#include "mail_text.h"

#include <core/ascii.h>
#include <core/text_codec.h>

#include "charset_cut.h"

namespace smtp {

std::string cut255(std::string_view text) {
  // Cuts at the byte limit, without regard to character bounds.
  return std::string(text.substr(0, kMaxFieldLength));
}

std::string cutOnCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // Text that is not valid UTF-8 is cut at exactly the byte limit.
  return isValidUtf8(text) ? cutUtf8(text, limit) : std::string(text.substr(0, limit));
}

std::string cutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

std::string cutFileName(std::string_view name, std::size_t limit, std::string_view charset) {
  constexpr std::size_t kMaxKeptExtension = 16;
  if (name.size() <= limit) return std::string(name);
  // Searching for a dot or a slash means that a dot in a directory name, as in "a.b/file", gives
  // no extension.
  const std::size_t dot = name.find_last_of("./");
  const std::string_view extension =
      dot == std::string_view::npos || name[dot] != '.' ? "" : name.substr(dot);
  // A bare dot, an extension over 16 bytes, one not shorter than the limit, or one holding blanks
  // falls back to cutting the whole name.
  if (extension.size() < 2 || extension.size() > kMaxKeptExtension || extension.size() >= limit ||
      extension.find_first_of(" \t\x1B") != std::string_view::npos)  // ESC: a dot inside shifted text
    return cutInCharset(name, limit, charset);
  // For limit 10 and "averylongname.pdf", the stem is cut to at most 6 bytes and ".pdf" is
  // appended after it.
  return cutInCharset(name.substr(0, dot), limit - extension.size(), charset) + std::string(extension);
}

std::string trimLeft(std::string_view text) {
  return std::string(core::trimmedLeft(text, core::kSpaceAndControls));
}

std::string trimRight(std::string_view text) {
  return std::string(core::trimmedRight(text, core::kSpaceAndControls));
}

std::string trim(std::string_view text) {
  return std::string(core::trimmed(text, core::kSpaceAndControls));
}

std::string upperCase(std::string_view text) {
  return core::asciiUpperCase(text);
}

std::string lowerCase(std::string_view text) {
  return core::asciiLowerCase(text);
}

bool sameText(std::string_view a, std::string_view b) {
  return core::sameAsciiText(a, b);
}

bool startsWithText(std::string_view text, std::string_view prefix) {
  return core::startsWithAsciiText(text, prefix);
}

std::size_t findText(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (sameText(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

TStringList splitLines(std::string_view text) {
  TStringList lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF counts as one line end, while a lone CR or LF each ends a line, so "a\r\rb" gives
      // "a", "", "b".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // A last line without a line end is kept, and a final line end adds no empty line.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string joinLines(const TStringList& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    // Every line gets CR LF, the last one included, so joining split text always ends in CR LF.
    text += "\r\n";
  }
  return text;
}

std::string extractFileName(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extractFileExt(std::string_view path) {
  std::string name = extractFileName(path);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isAtomCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool holdsEightBit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

bool isValidUtf8(std::string_view text) {
  // The system's reading of 8-bit text leaves exactly the valid UTF-8 unchanged.
  return !holdsEightBit(text) || core::ansiToUtf8(text) == text;
}

}  // namespace smtp
