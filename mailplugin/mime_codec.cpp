#include "mime_codec.h"

#include <array>

#include "mail_errors.h"
#include "mail_pump.h"
#include "mail_text.h"
#include "message_texts.h"
#include "quoted_printable.h"

namespace smtp {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFE;
constexpr uint8_t kPad = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
  table['='] = kPad;
  return table;
}
constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

}  // namespace

uint8_t Base64CharValue(char c) {
  uint8_t value = kDecodeTable[static_cast<unsigned char>(c)];
  if (value == kInvalid) throw EInOutError(texts::kInvalidCharacter);
  return value;
}

std::string Base64EncodeLine(std::string_view bytes) {
  pumpMessages();
  std::string line;
  line.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                     static_cast<uint8_t>(bytes[i + 2]);
    line += kAlphabet[(group >> 18) & 63];
    line += kAlphabet[(group >> 12) & 63];
    line += kAlphabet[(group >> 6) & 63];
    line += kAlphabet[group & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    line += kAlphabet[(group >> 18) & 63];
    line += kAlphabet[(group >> 12) & 63];
    line += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    line += '=';
  }
  return line;
}

std::string Base64DecodeLine(std::string_view line, std::size_t maxLen) {
  pumpMessages();
  std::string bytes;
  bytes.reserve(line.size() / 4 * 3 + 3);
  for (std::size_t i = 0; i < line.size(); i += 4) {
    std::size_t count = std::min<std::size_t>(4, line.size() - i);
    uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      uint8_t value = k < count ? Base64CharValue(line[i + k]) : kPad;
      group = (group << 6) | (value == kPad ? 0 : value);
    }
    std::size_t carried = 3;
    if (i + 4 >= line.size()) {
      // The last group: its "=" padding, or characters missing from a short line, drop bytes.
      std::size_t dataChars = count;
      while (dataChars > 0 && line[i + dataChars - 1] == '=') --dataChars;
      carried = dataChars > 0 ? dataChars - 1 : 0;
    }
    const char decoded[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                             static_cast<char>(group)};
    bytes.append(decoded, carried);
  }
  if (bytes.size() > maxLen) bytes.resize(maxLen);
  return bytes;
}

std::string DecodeQText(std::string_view text, std::size_t maxLen) {
  std::string bytes = TQuotedPrintable::DecodeLines(TStringList{std::string(text)});
  TStringList lines = splitLines(bytes);
  std::string first = lines.empty() ? std::string() : lines.front();
  if (first.size() > maxLen) first.resize(maxLen);
  return first;
}

namespace {

// The end of the encoded word that starts at `start`: the first "?=" whose "?" does not directly
// follow "?B" or "?Q" (those introduce the encoded text, which may itself begin with "=").
std::size_t findWordEnd(std::string_view text, std::size_t start) {
  std::size_t from = start + 2;
  while (true) {
    std::size_t end = text.find("?=", from);
    if (end == std::string_view::npos) return end;
    std::string_view before = end >= 2 ? text.substr(end - 2, 2) : std::string_view();
    if (before != "?B" && before != "?Q") return end;
    from = end + 1;
  }
}

std::string decodeWord(std::string_view inner) {
  std::size_t firstMark = inner.find('?');
  if (firstMark == std::string_view::npos) return std::string(inner);
  std::size_t secondMark = inner.find('?', firstMark + 1);
  std::string_view letter =
      inner.substr(firstMark + 1, secondMark == std::string_view::npos ? std::string_view::npos
                                                                       : secondMark - firstMark - 1);
  std::string_view encoded =
      secondMark == std::string_view::npos ? std::string_view() : inner.substr(secondMark + 1);
  if (letter == "B" || letter == "b") return Base64DecodeLine(encoded);
  if (letter == "Q" || letter == "q") {
    std::string q(encoded);
    for (char& c : q) {
      if (c == '_') c = ' ';
    }
    return DecodeQText(q);
  }
  // An unknown encoding keeps its text as it stands; it is always shorter than the word, so the
  // decoding loop still ends.
  return std::string(encoded);
}

}  // namespace

std::string DecodeEncodedWords(std::string_view input) {
  std::string text = cut255(input);
  std::size_t start;
  while ((start = text.find("=?")) != std::string::npos) {
    std::size_t end = findWordEnd(text, start);
    if (end == std::string::npos) {
      text.resize(start);
      break;
    }
    std::string decoded = decodeWord(std::string_view(text).substr(start + 2, end - start - 2));
    std::string after = trimRight(std::string_view(text).substr(end + 2));
    std::string afterLeft = trimLeft(after);
    if (afterLeft.starts_with("=?")) after = afterLeft;
    text = cut255(text.substr(0, start) + decoded + after);
  }
  return text;
}

}  // namespace smtp
