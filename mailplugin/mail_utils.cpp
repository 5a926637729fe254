#include "mail_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <core/descriptor_floor.h>

#include "mail_errors.h"
#include "message_texts.h"
#include "mime_codec.h"

namespace smtp {

std::string StripQuotes(std::string_view text) {
  std::string trimmed = trim(text);
  std::string_view view = trimmed;
  while (!view.empty() && view.front() == '"') view.remove_prefix(1);
  while (!view.empty() && view.back() == '"') view.remove_suffix(1);
  return std::string(view);
}

namespace {

// The parameters of a header value as attribute and value text, split at the ";" outside quotes.
std::vector<std::pair<std::string, std::string>> headerParams(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> params;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '"') quoted = !quoted;
    if (i < value.size() && (quoted || value[i] != ';')) continue;
    std::string_view piece = value.substr(start, i - start);
    start = i + 1;
    std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos)
      params.emplace_back(trim(piece.substr(0, equals)), trim(piece.substr(equals + 1)));
  }
  return params;
}

std::string percentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() && text[i] == '%' ? hexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// A parameter in the extended form of RFC 2231 ("filename*=UTF-8''caff%C3%A8.bin", or continued
// as "filename*0*=...; filename*1*=..."): its pieces joined and decoded to their bytes. The
// character set is not converted, as with encoded words. Nothing when the value has no such form.
std::optional<std::string> extendedHeaderParam(std::string_view param, std::string_view value) {
  std::map<int, std::string> pieces;  // by their number
  for (const auto& [attribute, text] : headerParams(value)) {
    if (attribute.size() <= param.size() || attribute[param.size()] != '*' ||
        !sameText(std::string_view(attribute).substr(0, param.size()), param))
      continue;
    std::string_view number = std::string_view(attribute).substr(param.size() + 1);
    const bool encoded = number.empty() || number.back() == '*';
    if (!number.empty() && number.back() == '*') number.remove_suffix(1);
    int index = 0;
    if (!number.empty() &&
        (number.size() > 4 || number.find_first_not_of("0123456789") != std::string_view::npos))
      continue;
    for (char digit : number) index = index * 10 + (digit - '0');
    std::string piece = StripQuotes(text);
    if (encoded && index == 0) {
      // charset'language'text
      const std::size_t first = piece.find('\'');
      const std::size_t second = first == std::string::npos ? first : piece.find('\'', first + 1);
      if (second != std::string::npos) piece.erase(0, second + 1);
    }
    pieces[index] = encoded ? percentDecoded(piece) : piece;
  }
  if (pieces.empty()) return std::nullopt;
  std::string joined;
  for (const auto& [index, piece] : pieces) joined += piece;
  return joined;
}

// A parameter's value as written: a quoted string without its quotes and escapes, else the text up
// to a blank.
std::string parameterValue(std::string_view text) {
  if (text.empty() || text[0] != '"') return std::string(text.substr(0, text.find(' ')));
  std::string value;
  for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return value;
}

}  // namespace

std::string HeaderParamCharset(std::string_view param, std::string_view value) {
  for (const auto& [attribute, text] : headerParams(value)) {
    if (sameText(attribute, std::string(param) + "*") || sameText(attribute, std::string(param) + "*0*")) {
      const std::string piece = StripQuotes(text);
      const std::size_t mark = piece.find('\'');
      return mark == std::string::npos ? std::string() : piece.substr(0, mark);
    }
  }
  return std::string(EncodedWordCharset(GetHeaderParam(param, value)));
}

std::string GetHeaderParam(std::string_view param, std::string_view value) {
  if (auto extended = extendedHeaderParam(param, value)) return *extended;
  for (const auto& [attribute, text] : headerParams(value)) {
    if (sameText(attribute, param)) return trim(parameterValue(text));
  }
  // No parameter of that name as such: the first place the name stands anywhere, as older code
  // found it, so values written without their ";" are still found.
  std::size_t at = findText(value, param);
  if (at == std::string_view::npos) return {};
  std::size_t after = at + param.size() + 1;
  std::string rest = trim(after < value.size() ? value.substr(after) : std::string_view());
  std::string_view view = rest;
  std::string result;
  if (!view.empty() && view[0] == '"') {
    view.remove_prefix(1);
    result = std::string(view.substr(0, view.find('"')));
  } else {
    result = std::string(view.substr(0, view.find(' ')));
  }
  if (!result.empty() && result.back() == ';') result.pop_back();
  return trim(result);
}

std::string GetHeaderToken(std::string_view value) {
  return trim(value.substr(0, value.find_first_of(" ;")));
}

void ParseAddress(std::string_view text, TvxMailAddress& address) {
  std::size_t open = text.find('<');
  if (open != std::string_view::npos) {
    std::size_t close = text.find('>');
    if (close == std::string_view::npos || close < open) throw EMailError(texts::kUnparsableAddress);
    address.SetAddress(StripQuotes(text.substr(open + 1, close - open - 1)));
    address.SetName(StripQuotes(std::string(text.substr(0, open)) + std::string(text.substr(close + 1))));
    return;
  }
  std::size_t paren = text.find('(');
  if (paren != std::string_view::npos) {
    address.SetAddress(StripQuotes(text.substr(0, paren)));
    // The name runs to the closing parenthesis, taken to be the text's last character.
    std::string_view rest = text.substr(paren + 1);
    address.SetName(StripQuotes(rest.substr(0, rest.empty() ? 0 : rest.size() - 1)));
    return;
  }
  address.SetAddress(text);
  address.SetName("");
}

void SaveListToFile(const TStringList& list, const std::string& fileName) {
  std::FILE* file = core::openFileAboveStandardStreams(fileName, "wb");
  bool written = false;
  if (file) {
    const std::string text = joinLines(list);
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
  }
  if (!written) throw EInOutError("Cannot write " + fileName + ": " + std::strerror(errno));
}

}  // namespace smtp
