#include "header_words.h"

#include <algorithm>
#include <vector>

#include "mime_codec.h"

namespace smtp {

namespace {

// Atoms separated by single blanks, nothing else.
bool isPlainPhrase(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' ? text[i + 1] == ' ' : !isAtomCharacter(text[i])) return false;
  }
  return true;
}

}  // namespace

std::string EightBitCharset(bool validUtf8, TCharSet declared) {
  if (validUtf8) return "utf-8";
  return declared == csISO8859 ? "iso-8859-1" : "windows-1252";
}

bool NeedsEncodedWords(std::string_view text) {
  return holdsEightBit(text) || text.find("=?") != std::string_view::npos;
}

std::string EncodePhrase(std::string_view name, TCharSet declared) {
  std::string text(name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  if (NeedsEncodedWords(text)) {
    std::string phrase;
    for (const std::string& word : EncodeWords(text, EightBitCharset(isValidUtf8(text), declared))) {
      if (!phrase.empty()) phrase += ' ';
      phrase += word;
    }
    return phrase;
  }
  if (text.empty() || isPlainPhrase(text)) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

namespace {

constexpr std::size_t kMaxLine = 78;
constexpr std::size_t kMaxEncodedLine = 76;  // a line holding an encoded word

bool fitsOneLine(std::string_view text) {
  return text.size() <= (text.find("=?") == std::string_view::npos ? kMaxLine : kMaxEncodedLine);
}

// Where the line may be folded: blanks with text on both sides, after the field name and the first
// word of the value (or of a continuation line's text); the line's end last.
std::vector<std::size_t> foldPoints(std::string_view line) {
  std::size_t value = 0;
  if (!line.empty() && line[0] != ' ' && line[0] != '\t') {
    value = line.find(':');
    if (value == std::string_view::npos) return {line.size()};
  }
  value = line.find_first_not_of(" \t:", value);
  std::vector<std::size_t> points;
  for (std::size_t i = value == std::string_view::npos ? line.size() : value + 1; i + 1 < line.size(); ++i) {
    if (line[i] == ' ' && line[i - 1] != ' ' && line[i + 1] != ' ') points.push_back(i);
  }
  points.push_back(line.size());
  return points;
}

}  // namespace

TStringList FoldHeaderLine(std::string_view line) {
  const std::vector<std::size_t> points = foldPoints(line);
  TStringList lines;
  std::size_t start = 0;
  std::size_t lastFit = std::string_view::npos;  // the furthest point the current line may end at
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::size_t end = points[k];
    if (fitsOneLine(line.substr(start, end - start)) || lastFit == std::string_view::npos) {
      // Fits, or cannot be shorter: a piece without a fold point stays whole.
      lastFit = end;
      continue;
    }
    lines.emplace_back(line.substr(start, lastFit - start));
    start = lastFit;  // the blank begins the continuation line
    lastFit = std::string_view::npos;
    --k;
  }
  lines.emplace_back(line.substr(start));
  return lines;
}

std::string HeaderParameter(std::string_view attribute, std::string_view value, TCharSet declared) {
  auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte < 127 && c != '"' && c != '\\';
  };
  if (std::all_of(value.begin(), value.end(), plain)) {
    return std::string(attribute) + "=\"" + std::string(value) + "\"";
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded = std::string(attribute) + "*=" + EightBitCharset(isValidUtf8(value), declared) + "''";
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool attributeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
    if (attributeChar) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace smtp
