/*
 * Checks the text codec. Bytes labelled ANSI decode as UTF-8 wherever they form a valid sequence.
 * Any other byte is read on its own as Windows-1252. Files are read as UTF-16LE only when they
 * start with the FF FE mark, and UTF-16LE text written back must decode to the same text.
 */
#include "core/text_codec.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// The truncated, overlong, surrogate and beyond-range cases show that an invalid sequence is not
// replaced: each of its bytes is read as one Windows-1252 character. Bytes that Windows-1252
// leaves unassigned keep their C1 code.
TEST(TextCodec, AnsiBytesDecodeAsUtf8ElseWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"ascii", "Hello, world", u"Hello, world"},
      {"empty", "", u""},
      {"utf-8 two bytes", "caf\xC3\xA9", u"café"},
      {"utf-8 three bytes", "\xE2\x82\xAC 5", u"€ 5"},
      {"utf-8 four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone 1252 byte", "caf\xE9", u"café"},
      {"1252 euro and quotes", "\x80 \x93x\x94", u"€ “x”"},
      {"1252 unassigned keeps the C1 code", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {"mixed in one text", "\xC3\xA9\xE9", u"éé"},
      {"truncated sequence", "\xC3", u"Ã"},
      {"overlong slash", "\xC0\xAF", u"À¯"},
      {"encoded surrogate", "\xED\xA0\x80", u"í\u00A0€"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"ô\u0090€€"},
      {"NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fromAnsi(c.bytes), QString::fromStdU16String(c.expected));
    // ansiToUtf8 must produce the same text that fromAnsi gives, in UTF-8 bytes.
    EXPECT_EQ(ansiToUtf8(c.bytes), QString::fromStdU16String(c.expected).toStdString());
  }
}

TEST(TextCodec, ValidUtf8PassesUnchanged) {
  const std::string text = "Grüße, \xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x8E\xB5";
  EXPECT_EQ(ansiToUtf8(text), text);
  // Valid UTF-8 survives a trip through fromAnsi and back through toAnsi byte for byte.
  EXPECT_EQ(toAnsi(fromAnsi(text)), text);
}

// Only the FF FE order counts as a mark. A lone surrogate becomes U+FFFD, and an odd trailing byte
// is dropped.
TEST(TextCodec, FilesWithFfFeAreUtf16Le) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"utf-16le with mark",
       std::string("\xFF\xFE"
                   "a\0\xE9\0\xAC\x20",
                   8),
       u"aé€"},
      {"mark only", "\xFF\xFE", u""},
      {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
      {"lone surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       u"\uFFFDa"},
      {"odd last byte dropped",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       u"a"},
      {"no mark: ansi", "caf\xE9", u"café"},
      {"FE FF is not our mark", "\xFE\xFF", u"þÿ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeTextFile(c.bytes), QString::fromStdU16String(c.expected));
  }
}

TEST(TextCodec, Utf16LeRoundTrip) {
  const QString text = QString::fromStdU16String(u"Zeile 1\r\nÄ€\U0001F600");
  std::string bytes = toUtf16Le(text, true);
  ASSERT_TRUE(hasUtf16LeBom(bytes));
  // Two bytes for the mark, then two for each UTF-16 code unit. QString::size counts code units,
  // so the emoji's surrogate pair counts twice.
  EXPECT_EQ(bytes.size(), 2u + 2u * static_cast<size_t>(text.size()));
  EXPECT_EQ(decodeTextFile(bytes), text);
  // Without the mark, fromUtf16Le still decodes the plain little-endian units.
  EXPECT_EQ(fromUtf16Le(toUtf16Le(text, false)), text);
}

}  // namespace
}  // namespace core
