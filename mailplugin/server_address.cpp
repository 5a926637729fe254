/*
 * Splits a server text at its first colon into a host and an optional port text. It checks a port
 * text only by its form, as a decimal number or a service-name shape, and looks nothing up.
 */
#include "server_address.h"

namespace smtp {

std::string ServerHost(std::string_view server) {
  return std::string(server.substr(0, server.find(':')));
}

std::optional<std::string> ServerPort(std::string_view server) {
  const std::size_t colon = server.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::string(server.substr(colon + 1));
}

std::optional<std::uint16_t> PortNumber(std::string_view text) {
  // At most five digits keep the value far from overflow. "99999" passes here but fails the range
  // test, as "0" does; "00025" gives 25.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + unsigned(c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return std::uint16_t(value);
}

bool IsServiceName(std::string_view text) {
  constexpr std::size_t kMaxServiceName = 15;
  if (text.empty() || text.size() > kMaxServiceName || text.front() == '-' || text.back() == '-')
    return false;
  bool letter = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // text[i - 1] is never read for i = 0, because a leading "-" was rejected above. "a--b" fails
    // at its second hyphen.
    if (!isLetter && !(c >= '0' && c <= '9') && !(c == '-' && text[i - 1] != '-')) return false;
    letter = letter || isLetter;
  }
  return letter;
}

}  // namespace smtp
