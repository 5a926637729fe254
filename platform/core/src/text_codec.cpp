/*
 * Converts between bytes and QString: 8-bit text is decoded as UTF-8 where the bytes form valid
 * sequences and as Windows-1252 byte by byte elsewhere, UTF-16 is read from little-endian or
 * byte-order-marked input, and it is written little-endian. decodeTextFile and decodeMarkedText
 * choose the decoding from a leading byte order mark; toAnsi writes UTF-8 through
 * QString::toStdString.
 */
#include "core/text_codec.h"

#include <utility>

namespace core {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the upper half equals Latin-1.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `at` and its code point; 0 when the bytes there are not one.
size_t utf8Sequence(std::string_view s, size_t at, char32_t& cp) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(at);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  // C0 and C1 are left out, so an overlong two-byte form fails here; other overlong forms fail the
  // cp < min test below.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (at + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    unsigned char b = byte(at + i);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // E.g. C3 A9: len 2, cp = (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so 2 is returned.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void appendCodePoint(QString& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    // Code points above the 16-bit range become a surrogate pair, e.g. 0x1F600 gives 0xF600, then
    // 0xD83D and 0xDE00.
    out += QChar(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out += QChar(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out += QChar(static_cast<char16_t>(cp));
  }
}

}  // namespace

char16_t windows1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

QString fromAnsi(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    size_t len = utf8Sequence(bytes, i, cp);
    // E.g. a lone E9 at the end needs two more bytes, so it fails as UTF-8 and maps to U+00E9.
    if (len == 0) {
      out += QChar(windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      appendCodePoint(out, cp);
      i += len;
    }
  }
  return out;
}

std::string ansiToUtf8(std::string_view bytes) {
  return fromAnsi(bytes).toStdString();
}

std::string toAnsi(const QString& text) {
  return text.toStdString();
}

bool hasUtf16LeBom(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

QString decodeTextFile(std::string_view bytes) {
  if (hasUtf16LeBom(bytes)) return fromUtf16Le(bytes.substr(2));
  return fromAnsi(bytes);
}

QString decodeMarkedText(std::string_view bytes) {
  // Input of two bytes or fewer is never treated as marked.
  if (bytes.size() <= 2) return fromAnsi(bytes);
  if (hasUtf16LeBom(bytes)) return fromUtf16Le(bytes.substr(2));
  if (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::string swapped(bytes.substr(2));
    // A byte left over after the last pair stays last and is then dropped by fromUtf16Le, which
    // reads whole units only.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return fromUtf16Le(swapped);
  }
  return fromAnsi(bytes);
}

std::string toUtf16Le(const QString& text, bool withBom) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) * 2 + 2);
  if (withBom) out += "\xFF\xFE";
  for (QChar c : text) {
    char16_t u = c.unicode();
    // Low byte first; surrogate pairs in the QString pass through unit by unit.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

QString fromUtf16Le(std::string_view bytes) {
  QString out;
  size_t units = bytes.size() / 2;
  out.reserve(static_cast<qsizetype>(units));
  auto unit = [&](size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  for (size_t i = 0; i < units; ++i) {
    char16_t u = unit(i);
    // A high surrogate followed by a low one is kept as a pair; any unpaired surrogate becomes
    // U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      out += QChar(u);
      out += QChar(unit(++i));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += QChar(0xFFFD);
    } else {
      out += QChar(u);
    }
  }
  return out;
}

}  // namespace core
