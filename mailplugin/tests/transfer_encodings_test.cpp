#include <gtest/gtest.h>

#include <string>

#include "mail_errors.h"
#include "mail_text.h"
#include "mime_codec.h"
#include "quoted_printable.h"
#include "uu_codec.h"

namespace smtp {
namespace {

TEST(Base64, CharValues) {
  EXPECT_EQ(Base64CharValue('A'), 0);
  EXPECT_EQ(Base64CharValue('z'), 51);
  EXPECT_EQ(Base64CharValue('9'), 61);
  EXPECT_EQ(Base64CharValue('+'), 62);
  EXPECT_EQ(Base64CharValue('/'), 63);
  EXPECT_EQ(Base64CharValue('='), 255);
  EXPECT_THROW(Base64CharValue('!'), EInOutError);
}

TEST(Base64, EncodeLineTable) {
  struct Case {
    std::string bytes;
    std::string line;
  } cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {std::string("\0\xFF\x80", 3), "AP+A"},
      {std::string(57, 'x'), std::string(76, '\0')},  // only the length is checked below
  };
  for (const auto& c : cases) {
    std::string line = Base64EncodeLine(c.bytes);
    if (c.bytes.size() == 57) {
      EXPECT_EQ(line.size(), 76u);
    } else {
      EXPECT_EQ(line, c.line) << c.bytes;
    }
  }
}

TEST(Base64, DecodeLineTable) {
  struct Case {
    std::string line;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},  // two "=" drop two bytes of the last group
      {"AP+A", std::string("\0\xFF\x80", 3)},
      {"TWFuTQ", "ManM"},  // a short last group carries only what its characters hold
      {"TWFuTWE", "ManMa"},
      {"T", ""},
      {"TWFu \t ", "Man"},  // blanks a mail system added at the end are ignored
      {"TQ==\t", "M"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64DecodeLine(c.line), c.bytes) << c.line;
  EXPECT_EQ(Base64DecodeLine("TWFu", 2), "Ma");
}

TEST(Base64, DecodeRejectsCharactersOutsideTheAlphabet) {
  for (const char* line : {"TW!u", "TW u", "TW\xC3\xA9u"}) {
    try {
      Base64DecodeLine(line);
      ADD_FAILURE() << line;
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "Invalid Character");
    }
  }
}

TEST(Base64, RoundTripOfEveryChunkLength) {
  std::string data;
  for (int i = 0; i < 57; ++i) data += static_cast<char>(i * 37);
  for (std::size_t n = 0; n <= 57; ++n)
    EXPECT_EQ(Base64DecodeLine(Base64EncodeLine(data.substr(0, n))), data.substr(0, n));
}

TEST(QuotedPrintable, EncodeTable) {
  std::string escaped24;
  for (int i = 0; i < 24; ++i) escaped24 += "=E9";
  struct Case {
    std::string source;
    TStringList lines;
  } cases[] = {
      {"", {""}},
      {"abc", {"abc"}},
      {"a=b\tc\xE9", {"a=3Db=09c=E9"}},
      {std::string(70, 'x'), {std::string(65, 'x') + "=", std::string(5, 'x')}},
      {std::string(65, 'x'), {std::string(65, 'x')}},
      // Cut at the last blank at or before byte 65; the blank starts the next line.
      {std::string(60, 'a') + " " + std::string(20, 'b'),
       {std::string(60, 'a') + "=", " " + std::string(20, 'b')}},
      // A blank that ends a line, soft-broken or not, is escaped: decoders drop raw ones.
      {"trailing blank \r\n-- \r\n", {"trailing blank=20", "--=20"}},
      {std::string(64, 'a') + "  bbbb", {std::string(64, 'a') + "=20=", " bbbb"}},
      // A last piece that fits but for its escaped final blank leaves the blank to a line of its own.
      {std::string(24, '\xE9') + "aa ", {escaped24 + "aa=", "=20"}},
      {std::string(60, 'a') + "\t" + std::string(10, 'b'),
       {std::string(60, 'a') + "=09" + std::string(4, 'b') + "=", std::string(6, 'b')}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      // LF-only text keeps its blank lines; a final line end adds no line.
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\rb", {"a", "b"}},
      {std::string("ab\0cd", 5), {"ab"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TQuotedPrintable::EncodeText(c.source), c.lines) << c.source;
}

// Escapes count towards the width: no line is longer than 76 characters with its soft break.
TEST(QuotedPrintable, LinesStayWithin76Characters) {
  std::string escapes;
  for (int i = 0; i < 25; ++i) escapes += "=E9";
  EXPECT_EQ(TQuotedPrintable::EncodeText(std::string(100, '\xE9')),
            (TStringList{escapes + "=", escapes + "=", escapes + "=", escapes}));
  std::string italian;
  for (int i = 0; i < 20; ++i) italian += "caff\xC3\xA8 citt\xC3\xA0 = ";
  for (const std::string& source :
       {std::string(200, '='), italian, std::string(64, 'a') + "\xE9\xE9\xE9" + "b",
        std::string(25, '\xE9') + "x", std::string(26, '\xE9')}) {
    const TStringList lines = TQuotedPrintable::EncodeText(source);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(TQuotedPrintable::DecodeLines(lines), source + "\r\n");
  }
}

// A paragraph of any length encodes and decodes: no buffer bounds either direction.
TEST(QuotedPrintable, ParagraphsOfAnyLength) {
  const std::string paragraph = std::string(30000, 'a') + " " + std::string(30000, '\xE9');
  const TStringList lines = TQuotedPrintable::EncodeText(paragraph + "\r\n");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 76u);
  EXPECT_EQ(TQuotedPrintable::DecodeLines(lines), paragraph + "\r\n");
  TStringList longParagraph(400, std::string(64, 'a') + "=");
  longParagraph.push_back("end");
  EXPECT_EQ(TQuotedPrintable::DecodeLines(longParagraph), std::string(400 * 64, 'a') + "end\r\n");
}

TEST(QuotedPrintable, DecodeTable) {
  struct Case {
    TStringList lines;
    std::string bytes;
  } cases[] = {
      {{"abc"}, "abc\r\n"},
      {{"ends in =3D"}, "ends in =\r\n"},
      {{"soft=", "joined"}, "softjoined\r\n"},
      {{"=e9=E9"}, "\xE9\xE9\r\n"},
      {{"=G1 =4"}, "=G1 \x04\r\n"},  // not hex: kept; one digit at the end of the line still counts
      {{"=3D41"}, "=41\r\n"},        // the new byte is not examined again
      {{""}, "\r\n"},
      {{"x\x1A"}, "x\x1A"},
      {{"last="}, "last"},
  };
  for (const auto& c : cases) EXPECT_EQ(TQuotedPrintable::DecodeLines(c.lines), c.bytes) << c.lines[0];
}

TEST(QuotedPrintable, RoundTripKeepsCrLfText) {
  std::string text =
      "Gr\xFC\xDF"
      "e =\tdone\r\n\r\n" +
      std::string(300, 'w') + " end\r\nlast\r\n";
  EXPECT_EQ(TQuotedPrintable::DecodeLines(TQuotedPrintable::EncodeText(text)), text);
}

TEST(EncodedWords, DecodeTable) {
  struct Case {
    std::string value;
    std::string decoded;
  } cases[] = {
      {"plain_text", "plain_text"},
      {"=?iso-8859-1?Q?Gr=FC=DFe_aus?= Bonn",
       "Gr\xFC\xDF"
       "e aus Bonn"},
      {"=?iso-8859-1?q?a?= =?iso-8859-1?B?Yg==?=", "ab"},  // no blank between two words
      {"Re: =?utf-8?B?w6k=?=", "Re: \xC3\xA9"},
      {"=?x?Q?=41?=", "A"},                        // "?=" right after "?Q" belongs to the text
      {"=?utf-8?q?=C3=A8_qui?=", "\xC3\xA8 qui"},  // other mailers write the letter in lower case
      {"=?utf-8?b?w6k=?=", "\xC3\xA9"},
      {"before =?x?Q?unclosed", "before "},
      {"=?x?X?kept?= tail  ", "kept tail"},
      {std::string(300, 'a'), std::string(255, 'a')},
      // A word whose base64 does not decode is text as written, with the blanks beside it.
      {"Hi =?utf-8?B?w6k*?= there", "Hi =?utf-8?B?w6k*?= there"},
      {"=?utf-8?B?w6k=?= =?utf-8?B?#?= =?utf-8?B?w6k=?=", "\xC3\xA9 =?utf-8?B?#?= \xC3\xA9"},
      {"=?utf-8?B?w6k=?==?utf-8?B?@@?=", "\xC3\xA9=?utf-8?B?@@?="},
      {"=?utf-8?B?!?= =?utf-8?B?w6k=?= =?utf-8?B?w6k=?= end", "=?utf-8?B?!?= \xC3\xA9\xC3\xA9 end"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEncodedWords(c.value), c.decoded) << c.value;
}

TEST(EncodedWords, WrittenWordsKeepWholeCharactersAndReadBack) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xC3\xA8\xE2\x82\xAC";  // è€
  const std::vector<std::string> words = EncodeWords(text, "utf-8");
  ASSERT_GT(words.size(), 2u);
  std::string decoded;
  for (const std::string& word : words) {
    EXPECT_LE(word.size(), 75u);
    EXPECT_TRUE(isValidUtf8(DecodeEncodedWords(word))) << word;
    decoded += DecodeEncodedWords(word);
  }
  EXPECT_EQ(decoded, text);
  EXPECT_EQ(EncodeWords("caf\xE9", "windows-1252"),
            (std::vector<std::string>{"=?windows-1252?B?Y2Fm6Q==?="}));
}

TEST(EncodedWords, QTextIsTheFirstDecodedLine) {
  EXPECT_EQ(DecodeQText("a=0D=0Ab"), "a");
  EXPECT_EQ(DecodeQText("abc", 2), "ab");
}

TEST(UUCodec, CharValues) {
  EXPECT_EQ(UUCharValue(' '), 0);
  EXPECT_EQ(UUCharValue('`'), 0);
  EXPECT_EQ(UUCharValue('!'), 1);
  EXPECT_EQ(UUCharValue('_'), 63);
  EXPECT_THROW(UUCharValue('a'), EInOutError);
}

TEST(UUCodec, EncodeAndDecodeLines) {
  struct Case {
    std::string bytes;
    std::string line;
  } cases[] = {
      {"", "`"},
      {"Cat", "#0V%T"},
      {"C", "!0P"},
      {"Ca", "\"0V$"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UUEncodeLine(c.bytes), c.line) << c.bytes;
    EXPECT_EQ(UUDecodeLine(c.line), c.bytes) << c.line;
  }
  std::string chunk(45, '\x7F');
  EXPECT_EQ(UUEncodeLine(chunk).size(), 61u);
  EXPECT_EQ(UUDecodeLine(UUEncodeLine(chunk)), chunk);
  // A count larger than the characters carry gives only the decoded bytes.
  EXPECT_EQ(UUDecodeLine("M0V%T"), "Cat");
  EXPECT_EQ(UUDecodeLine("#0V"), "C");
  EXPECT_EQ(UUDecodeLine("#0V%T", 2), "Ca");
  EXPECT_THROW(UUDecodeLine("#0v%T"), EInOutError);
}

TEST(UUCodec, BeginLinesAndFileNames) {
  struct Case {
    std::string line;
    bool begin;
  } cases[] = {
      {"begin 644 x.bin", true}, {"BEGIN 600 a", true}, {"beginning of the text", false},
      {"begin 6", false},        {"begin   12", true},  {"begin abc file", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUUBeginLine(c.line), c.begin) << c.line;
  EXPECT_EQ(UUFileName("begin 644 \"my file.txt\" rest"), "my file.txt");
  EXPECT_EQ(UUFileName("begin 644 \"unclosed"), "");
  EXPECT_EQ(UUFileName("begin 644 report.pdf extra"), "report.pdf");
  EXPECT_EQ(UUFileName("begin 644"), "");
}

}  // namespace
}  // namespace smtp
