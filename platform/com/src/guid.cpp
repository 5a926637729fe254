/*
 * Parses and formats GUIDs in the 38-character braced registry form, accepting hex digits of
 * either case on input and writing upper case on output.
 */
#include "com/guid.h"

#include <cstdio>

namespace com {
namespace {

// Reads `digits` hex digits from `from`, most significant first, so "1A" gives 26; any other
// character fails the whole field.
std::optional<uint64_t> hexField(std::string_view text, size_t from, size_t digits) {
  uint64_t value = 0;
  for (size_t i = from; i < from + digits; ++i) {
    const char c = text[i];
    int nibble;
    if (c >= '0' && c <= '9') nibble = c - '0';
    else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + uint64_t(nibble);
  }
  return value;
}

}  // namespace

std::optional<GUID> parseGuid(std::string_view text) {
  // {00000000-0000-0000-0000-000000000000}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  // The four dashes sit at fixed positions 9, 14, 19 and 24 of the braced form.
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
  auto d1 = hexField(text, 1, 8);
  auto d2 = hexField(text, 10, 4);
  auto d3 = hexField(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  GUID guid{uint32_t(*d1), uint16_t(*d2), uint16_t(*d3), {}};
  // data4 is eight bytes of two digits each: two before the fourth dash at 20 and 22, six after it
  // from 25.
  const size_t byteStarts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    auto b = hexField(text, byteStarts[i], 2);
    if (!b) return std::nullopt;
    guid.data4[i] = uint8_t(*b);
  }
  return guid;
}

std::string formatGuid(const GUID& g) {
  // 38 characters plus the terminating NUL.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

}  // namespace com
