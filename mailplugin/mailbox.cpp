#include "mailbox.h"

#include <string>

#include "mail_text.h"

namespace smtp {

namespace {

constexpr std::size_t kMaxMailbox = 254;  // a path of 256 octets less its angle brackets

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// A quoted local part without blanks: printable characters, "\" escaping one of them.
bool isQuotedString(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  text = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c <= ' ' || c >= 127 || c == '"') return false;
    if (c == '\\' && (++i == text.size() || text[i] <= ' ' || text[i] >= 127)) return false;
  }
  return true;
}

bool isHostName(std::string_view domain) {
  if (domain.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || !isAlnum(label.front()) || !isAlnum(label.back())) return false;
    for (char c : label) {
      if (!isAlnum(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// "[192.0.2.1]" or "[IPv6:...]": printable characters other than brackets and "\" inside.
bool isAddressLiteral(std::string_view domain) {
  if (domain.size() < 3 || domain.front() != '[' || domain.back() != ']') return false;
  for (char c : domain.substr(1, domain.size() - 2)) {
    if (c <= ' ' || c >= 127 || c == '[' || c == ']' || c == '\\') return false;
  }
  return true;
}

// A display name as written before "<": a quoted string loses its quotes and escapes.
std::string unquotedName(std::string_view text) {
  std::string name = trim(text);
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return name;
  std::string plain;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    if (name[i] == '\\' && i + 2 < name.size()) ++i;
    plain += name[i];
  }
  return plain;
}

// The position of the first `wanted` outside double-quoted strings ("\" escaping one character in
// them); npos when there is none, or it stands only in a quoted string left open.
std::size_t findUnquoted(std::string_view text, char wanted) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (quoted && text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && text[i] == wanted) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool holdsControl(std::string_view text) {
  for (char c : text) {
    if (isControl(c)) return true;
  }
  return false;
}

}  // namespace

bool IsDotString(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.' ? text[i + 1] == '.' : !isAtomCharacter(text[i])) return false;
  }
  return true;
}

bool IsMailbox(std::string_view address) {
  if (address.size() > kMaxMailbox) return false;
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return false;
  const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
  return (IsDotString(local) || isQuotedString(local)) && (isHostName(domain) || isAddressLiteral(domain));
}

std::optional<TvxMailAddress> ParseUserAddress(std::string_view text) {
  const std::string written = trim(text);
  std::string name, address;
  // Brackets and parentheses inside a quoted name belong to the name.
  const std::size_t open = findUnquoted(written, '<');
  const std::size_t paren = findUnquoted(written, '(');
  if (open != std::string::npos) {
    // "Name <address>": the brackets close the text, and nothing else is bracketed.
    if (written.back() != '>' || written.find('<', open + 1) != std::string::npos ||
        written.find('>', open) != written.size() - 1 ||
        findUnquoted(written.substr(0, open), '>') != std::string::npos)
      return std::nullopt;
    name = unquotedName(std::string_view(written).substr(0, open));
    address = written.substr(open + 1, written.size() - open - 2);
  } else if (paren != std::string::npos) {
    // "address (Name)"
    if (written.back() != ')') return std::nullopt;
    address = trim(std::string_view(written).substr(0, paren));
    name = trim(std::string_view(written).substr(paren + 1, written.size() - paren - 2));
  } else {
    address = written;
  }
  if (!IsMailbox(address) || holdsControl(name)) return std::nullopt;
  return TvxMailAddress(address, cutOnCharacter(name));
}

}  // namespace smtp
