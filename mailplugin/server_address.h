// A mail server as users write it: a host name or dotted address, optionally ":" and a port, which is
// a decimal number from 1 to 65535 or the name of a service ("submission").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace smtp {

// What an unusable port makes the transport report, before any connection.
inline constexpr const char* kInvalidServerText = "Invalid server address";

// Everything before the first ":" (the whole text without one).
std::string ServerHost(std::string_view server);
// Everything after the first ":"; nothing when the server names no port.
std::optional<std::string> ServerPort(std::string_view server);

// The port of a decimal number from 1 to 65535; nothing for any other text.
std::optional<std::uint16_t> PortNumber(std::string_view text);

// Letters, digits and inner single hyphens, at least one letter, at most 15 characters: a text the
// system's service list may name.
bool IsServiceName(std::string_view text);

}  // namespace smtp
