#include "header_words.h"

#include <algorithm>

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
