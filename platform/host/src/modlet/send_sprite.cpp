/*
 * Recognises a "SendSprite" command and splits it into a channel number, a handler name and
 * whole-number arguments. The text is trimmed and the keyword is matched without regard to case.
 * The rest is then split at commas, and each piece is trimmed and checked; any bad piece rejects
 * the whole command.
 */
#include "send_sprite.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "core/ascii.h"

namespace host {
namespace {

constexpr const char kKeyword[] = "SendSprite ";

std::string trimmed(std::string_view text) {
  return std::string(core::trimmed(text, " \t"));
}

std::optional<std::int32_t> wholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // A non-null end character rejects trailing text such as "12x". ERANGE and the 32-bit bounds
  // reject values that do not fit the result.
  if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return std::int32_t(value);
}

}  // namespace

std::optional<SendSpriteCommand> parseSendSprite(const std::string& command) {
  const std::string text = trimmed(command);
  // The text must be longer than the keyword, which ends in a space, so a bare "SendSprite" with
  // nothing after it is rejected.
  if (text.size() <= sizeof kKeyword - 1 || strncasecmp(text.c_str(), kKeyword, sizeof kKeyword - 1) != 0)
    return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = sizeof kKeyword - 1;
  // Splits at each comma: "SendSprite 3, #go, 5" yields "3", "#go" and "5".
  for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(trimmed(text.substr(start, comma - start)));
  parts.push_back(trimmed(text.substr(start)));
  // The handler must be "#" followed by at least one character.
  if (parts.size() < 2 || parts[1].size() < 2 || parts[1][0] != '#') return std::nullopt;
  SendSpriteCommand parsed;
  const auto channel = wholeNumber(parts[0]);
  if (!channel) return std::nullopt;
  parsed.channel = *channel;
  parsed.handler = parts[1].substr(1);
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const auto argument = wholeNumber(parts[i]);
    if (!argument) return std::nullopt;
    parsed.arguments.push_back(*argument);
  }
  return parsed;
}

}  // namespace host
