#include "mime_codec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "charset_cut.h"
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
  std::string line((bytes.size() + 2) / 3 * 4, '=');
  char* write = line.data();
  const auto* read = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (read[i] << 16) | (read[i + 1] << 8) | read[i + 2];
    write[0] = kAlphabet[(group >> 18) & 63];
    write[1] = kAlphabet[(group >> 12) & 63];
    write[2] = kAlphabet[(group >> 6) & 63];
    write[3] = kAlphabet[group & 63];
    write += 4;
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const uint32_t group = (read[i] << 16) | (rest == 2 ? read[i + 1] << 8 : 0);
    write[0] = kAlphabet[(group >> 18) & 63];
    write[1] = kAlphabet[(group >> 12) & 63];
    if (rest == 2) write[2] = kAlphabet[(group >> 6) & 63];
  }
  return line;
}

std::string Base64DecodeLine(std::string_view line, std::size_t maxLen) {
  pumpMessages();
  // Blanks and tabs that a mail system added at the line's end are no part of the data.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const auto* read = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  // Every group but the last gives three bytes; the last one is sized by its characters and padding.
  const std::size_t lastGroup = size == 0 ? 0 : (size - 1) / 4 * 4;
  std::string bytes(lastGroup / 4 * 3 + 3, '\0');
  char* write = bytes.data();
  auto value = [&](std::size_t at) -> uint32_t {
    uint8_t v = kDecodeTable[read[at]];
    if (v & 0x80) v = Base64CharValue(static_cast<char>(read[at])) == kPad ? 0 : v;  // raises when invalid
    return v;
  };
  for (std::size_t i = 0; i < lastGroup; i += 4) {
    const uint32_t group = (value(i) << 18) | (value(i + 1) << 12) | (value(i + 2) << 6) | value(i + 3);
    write[0] = static_cast<char>(group >> 16);
    write[1] = static_cast<char>(group >> 8);
    write[2] = static_cast<char>(group);
    write += 3;
  }
  if (size > 0) {
    const std::size_t count = size - lastGroup;
    uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (k < count ? value(lastGroup + k) : 0);
    // The last group's "=" padding, or characters missing from a short line, drop bytes.
    std::size_t dataChars = count;
    while (dataChars > 0 && read[lastGroup + dataChars - 1] == '=') --dataChars;
    const std::size_t carried = dataChars > 0 ? dataChars - 1 : 0;
    const char decoded[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                             static_cast<char>(group)};
    std::copy(decoded, decoded + carried, write);
    write += carried;
  }
  bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(write - bytes.data()), maxLen));
  return bytes;
}

std::vector<std::string> EncodeWords(std::string_view text, std::string_view charset) {
  constexpr std::size_t kMaxWord = 66;
  const std::size_t frame = charset.size() + 7;  // "=?" charset "?B?" and "?="
  const std::size_t wordBytes = std::max<std::size_t>(frame < kMaxWord ? (kMaxWord - frame) / 4 * 3 : 0, 3);
  const bool utf8 = charset == "utf-8";
  std::vector<std::string> words;
  while (!text.empty()) {
    std::size_t take = std::min(wordBytes, text.size());
    // Back off to the start of a character: continuation bytes of UTF-8 are 10xxxxxx.
    if (utf8) {
      while (take < text.size() && take > 1 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
        --take;
    }
    words.push_back("=?" + std::string(charset) + "?B?" + Base64EncodeLine(text.substr(0, take)) + "?=");
    text.remove_prefix(take);
  }
  return words;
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
// follow "?B" or "?Q" in either case (those introduce the encoded text, which may itself begin with "=").
std::size_t findWordEnd(std::string_view text, std::size_t start) {
  std::size_t from = start + 2;
  while (true) {
    std::size_t end = text.find("?=", from);
    if (end == std::string_view::npos) return end;
    std::string_view before = end >= 2 ? text.substr(end - 2, 2) : std::string_view();
    if (!sameText(before, "?B") && !sameText(before, "?Q")) return end;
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

// The word's bytes; nothing when its base64 text is not base64.
std::optional<std::string> decodedOrNothing(std::string_view inner) {
  try {
    return decodeWord(inner);
  } catch (const EMailError&) {
    return std::nullopt;
  }
}

// The character set an encoded word's inner text names ("gb18030" of "gb18030*zh?B?...").
std::string_view wordCharset(std::string_view inner) {
  return inner.substr(0, std::min(inner.find('?'), inner.find('*')));
}

// The bytes of one decoded word within a decoded value, in the character set it was sent in.
struct DecodedPiece {
  std::size_t begin, end;
  std::string_view charset;
};

// At most `limit` bytes of the value, cut on a character of the set of the word the cut falls in;
// text between words is cut as cutOnCharacter cuts.
std::string cutDecoded(const std::string& decoded, const std::vector<DecodedPiece>& pieces,
                       std::size_t limit) {
  if (decoded.size() <= limit) return decoded;
  for (const DecodedPiece& piece : pieces) {
    if (piece.begin <= limit && limit < piece.end) {
      return decoded.substr(0, piece.begin) +
             cutInCharset(std::string_view(decoded).substr(piece.begin, piece.end - piece.begin),
                          limit - piece.begin, piece.charset);
    }
  }
  return cutOnCharacter(decoded, limit);
}

}  // namespace

std::string_view EncodedWordCharset(std::string_view text) {
  const std::size_t start = text.find("=?");
  if (start == std::string_view::npos) return {};
  const std::string_view inner = text.substr(start + 2);
  return inner.find('?') == std::string_view::npos ? std::string_view() : wordCharset(inner);
}

std::optional<std::string> DecodeEncodedWord(std::string_view word) {
  if (word.size() < 8 || !word.starts_with("=?") || !word.ends_with("?=")) return std::nullopt;
  const std::string_view inner = word.substr(2, word.size() - 4);
  // charset "?" letter "?" text, the text holding no "?" and the word no blank.
  const std::size_t first = inner.find('?');
  if (first == 0 || first == std::string_view::npos || first + 2 >= inner.size() || inner[first + 2] != '?')
    return std::nullopt;
  const char letter = inner[first + 1];
  if (std::string_view("BbQq").find(letter) == std::string_view::npos) return std::nullopt;
  if (inner.find('?', first + 3) != std::string_view::npos) return std::nullopt;
  if (word.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
  return decodedOrNothing(inner);  // base64 that is not: the word stands as written
}

std::string DecodeWordsBetweenBlanks(std::string_view text) {
  if (text.find("=?") == std::string_view::npos) return std::string(text);
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  std::string decoded, blanks;
  bool lastEncoded = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && isBlank(text[end])) ++end;
    blanks = text.substr(pos, end - pos);
    pos = end;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::optional<std::string> word = DecodeEncodedWord(text.substr(pos, end - pos));
    if (!(word && lastEncoded) || end == pos) decoded += blanks;
    decoded += word ? *word : std::string(text.substr(pos, end - pos));
    lastEncoded = word.has_value();
    pos = end;
  }
  return decoded;
}

std::string DecodeEncodedWords(std::string_view text, std::size_t limit) {
  // One pass from left to right over the whole value: decoded text is never read again (it may
  // itself hold "=?"), and the cut comes after decoding, so long encoded values arrive whole.
  std::string decoded;
  std::vector<DecodedPiece> pieces;
  bool wordDecoded = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find("=?", pos);
    const std::size_t end = start == std::string_view::npos ? start : findWordEnd(text, start);
    if (end == std::string_view::npos) {
      // A word without its end cuts the value before it; blanks after the last word are dropped, the
      // decoded text keeps its own.
      const std::string_view tail = text.substr(pos, start == std::string_view::npos ? start : start - pos);
      decoded += wordDecoded ? trimRight(tail) : std::string(tail);
      break;
    }
    const std::string_view between = text.substr(pos, start - pos);
    const std::string_view inner = text.substr(start + 2, end - start - 2);
    const std::optional<std::string> word = decodedOrNothing(inner);
    // Blanks between two encoded words are no part of the text; a word that does not decode is
    // text as written, and so are the blanks beside it.
    if (!word || !wordDecoded || !trim(between).empty()) decoded.append(between);
    if (word) {
      // Adjacent words of one set are one text: a character may be split between them.
      const std::string_view charset = wordCharset(inner);
      if (pieces.empty() || pieces.back().end != decoded.size() || !sameText(pieces.back().charset, charset))
        pieces.push_back({decoded.size(), decoded.size(), charset});
      decoded += *word;
      pieces.back().end = decoded.size();
    } else {
      decoded.append(text.substr(start, end + 2 - start));
    }
    wordDecoded = word.has_value();
    pos = end + 2;
  }
  return cutDecoded(decoded, pieces, limit);
}

}  // namespace smtp
