/*
 * Checks KelRTF::RtfToText against RTF fixtures read as UTF-8 from the test data folder and
 * against small inline inputs, comparing the exact text with CR LF line breaks. A
 * value-parameterised suite runs one test per fixture file. A last test checks that the call
 * empties the string it is given.
 */
#include "documents/rtf_to_text.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A fixture that fails to open is reported, but the test goes on with an empty string.
QString fixture(const char* name) {
  QFile file(QStringLiteral(ORABEL_TEST_DATA_DIR "/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Takes its argument by value, because RtfToText empties the string it is passed, so the caller's
// text stays intact.
QString convert(QString rtf) {
  return KelRTF::RtfToText(rtf);
}

struct FixtureCase {
  const char* file;
  const char16_t* expected;
};

// Lets gtest print the fixture's file name in failure messages instead of the struct's raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.file;
}

class RtfFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(RtfFixtureTest, GivesExactText) {
  EXPECT_EQ(convert(fixture(GetParam().file)), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfFixtureTest,
    testing::Values(
        FixtureCase{"paragraphs.rtf",
                    u"First paragraph, bold and italic.\r\nSecond red paragraph\r\n\r\nFourth\tafter a tab"},
        // Soft breaks: one or two in a row give one line break, three give two.
        FixtureCase{"line_breaks.rtf", u"one\r\ntwo\r\nthree\r\n\r\nfour\r\nfive\r\n\r\nsix"},
        FixtureCase{"code_pages.rtf", u"Привет, мир!\r\nαβγ\r\ncafé\r\nあい\r\nАБ"},
        FixtureCase{"unicode.rtf", u"Euro €, em dash — end\r\nПрx\r\n€zero\r\nFace \U0001F600\r\n€x"},
        FixtureCase{"destinations.rtf",
                    u"Before link text after.\r\n7 is a page number.\r\nPicturehere.\r\nBinary done.\r\n"
                    u"Numbered item\r\nBulleted item\r\n"
                    u"Escapes: \\ { } and\u00A0non\u00ADbreaking\u2011hyphen"}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
      // The test name is the file name up to its first dot: "line_breaks.rtf" gives "line_breaks".
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

struct InlineCase {
  const char* input;
  const char16_t* expected;
};

TEST(RtfToText, SmallDocumentsAndPlainText) {
  const InlineCase cases[] = {
      {"", u""},
      // Text that is not rich text keeps its characters; each of its line ends becomes CR LF.
      {"a\r\nb\nc\rd\te", u"a\r\nb\r\nc\r\nd\te"},
      {" {\\rtf1 x}", u" {\\rtf1 x}"},
      // Only the paragraph end that closes the document merges into the last paragraph.
      {"{\\rtf1 a\\par b}", u"a\r\nb"},
      {"{\\rtf1 a\\par}", u"a"},
      {"{\\rtf1 a\\par\\par}", u"a\r\n"},
      {"{\\rtf1 a\\line}", u"a\r\n"},
      {"{\\rtf1 a\\\r\nb}", u"a\r\nb"},
      {"{\\rtf1 \\'e9\\'80}", u"é€"},
      {"{\\rtf1\\ansi\\ansicpg65001 \\'c3\\'a9t\\'c3\\'a9}", u"été"},
      {"{\\rtf1\\ansicpg1252 \\'81}", u"\u0081"},
      {"{\\rtf1 x\\cell y\\cell\\row z}", u"x\ty\r\nz"},
      {"{\\rtf1 \\bullet\\lquote q\\rquote\\ldblquote Q\\rdblquote\\endash\\emdash}", u"•‘q’“Q”–—"},
      {"{\\rtf1 {\\*\\bkmkstart x}a{\\*\\bkmkend x}b}", u"ab"},
      {"{\\rtf1 \\thisisnotawordanyonewillevermakeup42 z}", u"z"},
  };
  for (const InlineCase& c : cases) {
    EXPECT_EQ(convert(QString::fromUtf8(c.input)), QString::fromUtf16(c.expected)) << c.input;
  }
}

// Both rich and plain input leave the caller's string empty while the result holds the text.
TEST(RtfToText, EmptiesTheCallersText) {
  for (const char* input : {"{\\rtf1 text}", "plain text"}) {
    QString text = QString::fromLatin1(input);
    EXPECT_FALSE(KelRTF::RtfToText(text).isEmpty());
    EXPECT_TRUE(text.isEmpty()) << input;
  }
}

}  // namespace
