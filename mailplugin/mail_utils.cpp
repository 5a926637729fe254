#include "mail_utils.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "mail_errors.h"
#include "message_texts.h"

namespace smtp {

std::string StripQuotes(std::string_view text) {
  std::string trimmed = trim(text);
  std::string_view view = trimmed;
  while (!view.empty() && view.front() == '"') view.remove_prefix(1);
  while (!view.empty() && view.back() == '"') view.remove_suffix(1);
  return std::string(view);
}

std::string GetHeaderParam(std::string_view param, std::string_view value) {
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
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (file) {
    std::string text = joinLines(list);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
  }
  if (!file) throw EInOutError("Cannot write " + fileName + ": " + std::strerror(errno));
}

}  // namespace smtp
