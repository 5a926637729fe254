/*
 * Checks the ASCII helpers: case changes and case-blind matching act only on A-Z and a-z, and
 * trimming drops only bytes of the given set from the ends.
 */
#include "core/ascii.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using namespace std::string_view_literals;

TEST(Ascii, ChangesTheCaseOfAsciiLettersOnly) {
  // Bytes beside the letter ranges, and bytes of UTF-8 text, stay as they are.
  EXPECT_EQ(asciiLowerCase("AZaz@[`{09 \xC3\x89t\xC3\xA9 Hello"), "azaz@[`{09 \xC3\x89t\xC3\xA9 hello");
  EXPECT_EQ(asciiUpperCase("AZaz@[`{09 \xC3\xA9t\xC3\xA9 Hello"), "AZAZ@[`{09 \xC3\xA9T\xC3\xA9 HELLO");
  EXPECT_EQ(asciiLowerCase(""), "");
}

TEST(Ascii, ComparesAndFindsPrefixesBlindToCase) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // The bytes @, [, ` and { lie just outside the letter ranges and differ by 32 in pairs, so a
  // case fold over a wider range would wrongly match them.
  const Case cases[] = {
      {"Content-Type", "content-TYPE", true},
      {"", "", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"@", "`", false},
      {"[", "{", false},
      {"\xC3\x89", "\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sameAsciiText(c.a, c.b), c.same) << c.a << " / " << c.b;
    // Both orders, so the comparison is checked to be symmetric.
    EXPECT_EQ(sameAsciiText(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  EXPECT_TRUE(startsWithAsciiText("HTTP://host", "http://"));
  EXPECT_TRUE(startsWithAsciiText("abc", ""));
  EXPECT_FALSE(startsWithAsciiText("http:", "http://"));
  EXPECT_FALSE(startsWithAsciiText("ftp://host", "http://"));
}

TEST(Ascii, TrimsTheGivenBlanks) {
  struct Case {
    std::string_view text, blanks, both, left, right;
  };
  const Case cases[] = {
      {" \tkey = v \r\n", kLineBlanks, "key = v", "key = v \r\n", " \tkey = v"},
      {"\v a \f", kLineBlanks, "\v a \f", "\v a \f", "\v a \f"},
      {" \t\r\n", kLineBlanks, "", "", ""},
      {"", kLineBlanks, "", "", ""},
      {"\x01 a b\x1F\n", kSpaceAndControls, "a b", "a b\x1F\n", "\x01 a b"},
      {"\0 x\0"sv, kSpaceAndControls, "x", "x\0"sv, "\0 x"sv},
      {"\x7F\xC3\xA9 ", kSpaceAndControls, "\x7F\xC3\xA9", "\x7F\xC3\xA9 ", "\x7F\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimmed(c.text, c.blanks), c.both) << c.text;
    EXPECT_EQ(trimmedLeft(c.text, c.blanks), c.left) << c.text;
    EXPECT_EQ(trimmedRight(c.text, c.blanks), c.right) << c.text;
  }
  // The 32 control bytes 0x00-0x1F plus space; 0x7F is not among them, as the last case shows.
  EXPECT_EQ(kSpaceAndControls.size(), 33u);
}

}  // namespace
}  // namespace core
