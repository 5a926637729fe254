/*
 * Encodes and decodes single uuencoded lines and reads the begin line of a uuencoded file and the
 * file name it gives. Encoding and decoding both call pumpMessages before any work. A character
 * outside the uuencode range makes UUCharValue throw, which ends decoding.
 */
#include "uu_codec.h"

#include "mail_errors.h"
#include "mail_pump.h"
#include "mail_text.h"
#include "message_texts.h"

namespace smtp {

namespace {
char uuChar(uint32_t value) {
  // Zero is written as a backquote rather than a blank, and values 1 to 63 become codes 33 to 95.
  return value == 0 ? '`' : static_cast<char>(value + 32);
}

bool isWholeNumber(std::string_view text) {
  // One leading sign is allowed; a bare sign fails the empty check that follows.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
}  // namespace

uint8_t UUCharValue(char c) {
  if (c == ' ' || c == '`') return 0;
  if (c >= 33 && c <= 95) return static_cast<uint8_t>(c - 32);
  throw EInOutError(texts::kInvalidCharacter);
}

std::string UUEncodeLine(std::string_view bytes) {
  pumpMessages();
  std::string line;
  // Room for one count character plus four characters per started group of three bytes, so 45
  // bytes reserve 1 + 60.
  line.reserve(1 + (bytes.size() + 2) / 3 * 4);
  // Only the low six bits of the length go into the count character.
  line += uuChar(static_cast<uint32_t>(bytes.size()) & 63);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // Bytes past the end of a short last group count as zero, so every group still fills 24
      // bits.
      group = (group << 8) | (k < count ? static_cast<uint8_t>(bytes[i + k]) : 0);
    }
    // A group of n bytes gives n + 1 six-bit values, highest first: bytes 0x41 0x42 make 0x414200
    // and give 16, 20, 8.
    for (std::size_t k = 0; k <= count; ++k) line += uuChar((group >> (18 - 6 * k)) & 63);
  }
  return line;
}

std::string UUDecodeLine(std::string_view line, std::size_t maxLen) {
  pumpMessages();
  if (line.empty()) return {};
  // The count character, capped by maxLen, limits the output; an invalid count character throws.
  std::size_t wanted = std::min<std::size_t>(UUCharValue(line[0]), maxLen);
  std::string bytes;
  bytes.reserve(wanted);
  for (std::size_t i = 1; i < line.size() && bytes.size() < wanted; i += 4) {
    std::size_t count = std::min<std::size_t>(4, line.size() - i);
    uint32_t group = 0;
    // Missing characters of a short last group count as zero.
    for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (k < count ? UUCharValue(line[i + k]) : 0);
    const char decoded[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                             static_cast<char>(group)};
    // A group of k characters yields k - 1 bytes, cut to what is still wanted: with count 2 and
    // four characters, 2 of the 3 decoded bytes are kept.
    bytes.append(decoded, std::min(count - 1, wanted - bytes.size()));
  }
  return bytes;
}

bool IsUUBeginLine(std::string_view line) {
  // Lines of eight characters or fewer fail before the word is checked.
  if (line.size() <= 8 || !startsWithText(line, "BEGIN")) return false;
  std::string rest = trim(line.substr(5));
  // At most the first three characters of the trimmed rest are tested, so "644 x.bin" tests "644".
  return isWholeNumber(std::string_view(rest).substr(0, 3));
}

std::string UUFileName(std::string_view line) {
  // The name starts at the eleventh character, just after "begin 644 "; shorter lines give an
  // empty name.
  std::string_view rest = line.size() > 10 ? line.substr(10) : std::string_view();
  if (!rest.empty() && rest[0] == '"') {
    std::size_t close = rest.find('"', 1);
    // A quote with no closing quote gives an empty name.
    return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
  }
  return std::string(rest.substr(0, rest.find(' ')));
}

}  // namespace smtp
