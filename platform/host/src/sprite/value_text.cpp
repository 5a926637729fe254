/*
 * Turns typed text into host values through the host's values and lists tables. valueOfText tries,
 * in order: a whole decimal integer, a whole floating number, a bracketed comma list whose items
 * are parsed recursively, a #name symbol, and finally plain text. Example: "[1, 2.5,#a]" gives the
 * integer 1, then the float 2.5 (strtol stops at the dot, strtod takes it all), then the symbol a.
 */
#include "host/value_text.h"

#include <cstdio>
#include <cstdlib>

#include "host/modlet_host.h"

namespace host {

modlet::Symbol symbolOfName(ModletHost& host, const std::string& name) {
  // Stays 0 when the lookup fails, since the call's result is not checked.
  modlet::Symbol symbol = 0;
  host.values()->ops->symbolOfText(host.values(), name.c_str(), &symbol);
  return symbol;
}

std::string resultText(modlet::Result result) {
  char text[16];
  // "0x", eight hex digits and the terminator fit in the 16 bytes.
  std::snprintf(text, sizeof text, "0x%08X", unsigned(result));
  return text;
}

modlet::HostValue valueOfText(ModletHost& host, const std::string& text) {
  modlet::HostValues* values = host.values();
  modlet::HostValue v{};
  char* end = nullptr;
  const long integer = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0') {
    values->ops->fromInteger(values, std::int32_t(integer), &v);
    return v;
  }
  const double number = std::strtod(text.c_str(), &end);
  if (!text.empty() && *end == '\0') {
    values->ops->fromFloat(values, number, &v);
  } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    host.lists()->ops->newList(host.lists(), &v);
    std::size_t start = 1;
    while (start < text.size() - 1) {
      std::size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size() - 1;
      modlet::HostValue item = valueOfText(host, text.substr(start, comma - start));
      host.lists()->ops->append(host.lists(), &v, &item);
      values->ops->releaseValue(values, &item);
      start = comma + 1;
    }
  } else if (!text.empty() && text.front() == '#') {
    values->ops->fromSymbol(values, symbolOfName(host, text.substr(1)), &v);
  } else {
    values->ops->fromText(values, text.c_str(), &v);
  }
  return v;
}

}  // namespace host
