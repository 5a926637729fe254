#include "charset_cut.h"

#include <algorithm>
#include <array>
#include <optional>

#include "mail_text.h"

namespace smtp {

namespace {

enum class Layout {
  Other,  // single-byte sets, and sets not known here
  Utf8,
  LeadByte,  // 0x81-0xFE starts two bytes (four in GB18030 when a digit follows)
  ShiftJis,  // 0x81-0x9F and 0xE0-0xFC start two bytes
  EucJp,     // 0x8E and 0xA1-0xFE start two bytes, 0x8F three
  Iso2022,   // 7-bit, shifted into two-byte sets by escape sequences or SO
};

struct Family {
  std::string_view name;
  Layout layout;
};

// clang-format off
constexpr std::array kFamilies = {
  Family{"utf-8", Layout::Utf8},            Family{"utf8", Layout::Utf8},
  Family{"gb18030", Layout::LeadByte},      Family{"gbk", Layout::LeadByte},
  Family{"gb2312", Layout::LeadByte},       Family{"euc-cn", Layout::LeadByte},
  Family{"cp936", Layout::LeadByte},        Family{"windows-936", Layout::LeadByte},
  Family{"x-gbk", Layout::LeadByte},        Family{"big5", Layout::LeadByte},
  Family{"big5-hkscs", Layout::LeadByte},   Family{"cp950", Layout::LeadByte},
  Family{"euc-kr", Layout::LeadByte},       Family{"cp949", Layout::LeadByte},
  Family{"ks_c_5601-1987", Layout::LeadByte}, Family{"uhc", Layout::LeadByte},
  Family{"shift_jis", Layout::ShiftJis},    Family{"shift-jis", Layout::ShiftJis},
  Family{"sjis", Layout::ShiftJis},         Family{"x-sjis", Layout::ShiftJis},
  Family{"windows-31j", Layout::ShiftJis},  Family{"cp932", Layout::ShiftJis},
  Family{"euc-jp", Layout::EucJp},          Family{"x-euc-jp", Layout::EucJp},
  Family{"iso-2022-jp", Layout::Iso2022},   Family{"iso-2022-jp-2", Layout::Iso2022},
  Family{"iso-2022-kr", Layout::Iso2022},   Family{"iso-2022-cn", Layout::Iso2022},
};
// clang-format on

Layout layoutOf(std::string_view charset) {
  for (const Family& family : kFamilies) {
    if (sameText(family.name, charset)) return family.layout;
  }
  return Layout::Other;
}

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The length of the character that starts at `at` in a multi-byte set without shifts.
std::size_t characterLength(std::string_view text, std::size_t at, Layout layout) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  const unsigned char lead = byte(at);
  switch (layout) {
    case Layout::LeadByte:
      if (!inRange(lead, 0x81, 0xFE)) return 1;
      return inRange(byte(at + 1), '0', '9') ? 4 : 2;
    case Layout::ShiftJis:
      return inRange(lead, 0x81, 0x9F) || inRange(lead, 0xE0, 0xFC) ? 2 : 1;
    case Layout::EucJp:
      if (lead == 0x8F) return 3;
      return lead == 0x8E || inRange(lead, 0xA1, 0xFE) ? 2 : 1;
    default:
      return 1;
  }
}

std::string cutMultiByte(std::string_view text, std::size_t limit, Layout layout) {
  std::size_t kept = 0;
  while (kept < text.size()) {
    const std::size_t next = kept + characterLength(text, kept, layout);
    if (next > limit) break;
    kept = next;
  }
  return std::string(text.substr(0, kept));
}

// ISO-2022: escape sequences and SO/SI switch between one-byte and two-byte sets.
constexpr char kEscape = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr std::string_view kToAscii = "\x1B(B", kShiftInText = "\x0F";

struct ShiftingUnit {
  std::size_t length;
  std::optional<std::string_view> reset;  // what then returns to ASCII, when the unit changes it
};

ShiftingUnit shiftingUnit(std::string_view rest, bool twoByte) {
  const auto at = [&](std::size_t i) { return i < rest.size() ? rest[i] : '\0'; };
  if (rest[0] == kShiftOut) return {1, kShiftInText};
  if (rest[0] == kShiftIn) return {1, std::string_view()};
  if (rest[0] != kEscape) return {twoByte ? 2u : 1u, std::nullopt};
  if (at(1) == '(') return {3, std::string_view()};  // a one-byte set
  if (at(1) != '$') return {3, std::nullopt};
  if (at(2) == '(') return {4, kToAscii};  // a two-byte set
  // ESC $ ) and the like only name the set a later SO shifts to.
  if (std::string_view(")*+").find(at(2)) != std::string_view::npos) return {4, std::nullopt};
  return {3, kToAscii};
}

// Whole characters and whole escape sequences, ending unshifted.
std::string cutShifting(std::string_view text, std::size_t limit) {
  std::string_view reset;  // returns what is kept so far to ASCII
  std::size_t kept = 0;
  while (kept < text.size()) {
    const ShiftingUnit unit = shiftingUnit(text.substr(kept), !reset.empty());
    const std::size_t next = std::min(kept + unit.length, text.size());
    const std::string_view nextReset = unit.reset.value_or(reset);
    if (next + nextReset.size() > limit) break;
    kept = next;
    reset = nextReset;
  }
  return std::string(text.substr(0, kept)) + std::string(reset);
}

}  // namespace

std::string cutInCharset(std::string_view text, std::size_t limit, std::string_view charset) {
  if (text.size() <= limit) return std::string(text);
  switch (const Layout layout = layoutOf(charset)) {
    case Layout::Other:
      return cutOnCharacter(text, limit);
    case Layout::Utf8:
      return cutUtf8(text, limit);
    case Layout::Iso2022:
      return cutShifting(text, limit);
    default:
      return cutMultiByte(text, limit, layout);
  }
}

}  // namespace smtp
