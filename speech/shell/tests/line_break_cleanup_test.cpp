// Joining broken lines: which breaks are joined and which stay, in the normal and the hard form.
#include <gtest/gtest.h>

#include "documents/line_break_cleanup.h"

namespace {

// Short names for the two forms. As the table shows, the hard form also removes empty lines, runs
// of them included, before it joins.
constexpr auto kHard = LineBreakCleanup::Form::Hard;
constexpr auto kNormal = LineBreakCleanup::Form::Normal;

// One table row: its name (printed when it fails), the input, the form to clean in, and the whole
// text expected afterwards.
struct Case {
  const char* name;
  const char* input;
  LineBreakCleanup::Form form;
  const char* expected;
};

// clang-format off
const Case kCases[] = {
    {"joins a sentence, keeps the full stop", "The cat\r\nsat on the mat.\r\nThen it slept.", kNormal, "The cat sat on the mat.\r\nThen it slept."},
    {"keeps an empty line in the normal form", "a end\r\n\r\nnext part", kNormal, "a end\r\n\r\nnext part"},
    {"hard form removes empty lines, then joins", "a end\r\n\r\nnext part", kHard, "a end next part"},
    {"hard form removes runs of empty lines", "a end\r\n\r\n\r\n\r\n\r\nnext part", kHard, "a end next part"},
    {"keeps the break after a keyword line", "#WAIT 3\r\nhello there", kNormal, "#WAIT 3\r\nhello there"},
    {"keeps the break before a keyword line", "hello there\r\n#WAIT 3", kNormal, "hello there\r\n#WAIT 3"},
    {"keeps the break before a space", "hello there\r\n  indented", kNormal, "hello there\r\n  indented"},
    {"keeps the break before a TAB", "hello there\r\n\tindented", kNormal, "hello there\r\n\tindented"},
    {"keeps after )", "one (two)\r\nthree", kNormal, "one (two)\r\nthree"},
    {"keeps after a double quote", "he said \"hi\"\r\nthree", kNormal, "he said \"hi\"\r\nthree"},
    {"keeps after ?", "really?\r\nyes", kNormal, "really?\r\nyes"},
    {"keeps after !", "really!\r\nyes", kNormal, "really!\r\nyes"},
    {"joins after :", "as follows:\r\nitems", kNormal, "as follows: items"},
    {"joins after ,", "one,\r\ntwo", kNormal, "one, two"},
    {"a trailing space gets a second one", "one \r\ntwo", kNormal, "one  two"},
    {"too few characters before the break", "a\r\nbcdef", kNormal, "a\r\nbcdef"},
    {"too few characters after the break", "abcdef\r\ng", kNormal, "abcdef\r\ng"},
    {"two characters on each side are enough", "ab\r\ncd", kNormal, "ab cd"},
    // The short first break is not examined, so prev stays "#" from the first line and the second
    // break, which would otherwise be joined, stays.
    {"an unexamined break leaves prev alone", "#\r\nabcdef\r\nghij", kNormal, "#\r\nabcdef\r\nghij"},
    // The next line's first character becomes prev even when the break stays.
    {"prev follows a kept break", "Stop.\r\n#x yz\r\nmore\r\nend", kNormal, "Stop.\r\n#x yz\r\nmore end"},
    {"a lone LF or CR is an ordinary character", "ab\ncd\re", kNormal, "ab\ncd\re"},
    {"text without a break is trimmed of spaces only", "  \tword \t ", kNormal, "\tword \t"},
    {"trailing line break stays", "line one\r\n", kNormal, "line one\r\n"},
    {"empty text stays empty", "", kHard, ""},
};
// clang-format on

TEST(LineBreakCleanupTest, JoinsAndKeepsBreaksAsTheTableSays) {
  for (const Case& c : kCases) {
    // The cleanup rewrites its argument in place, so each row starts from a fresh copy of its
    // input.
    QString text = QString::fromUtf8(c.input);
    LineBreakCleanup::RemoveInappropriateReturns(text, c.form);
    EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
  }
}

// Each of the 50000 lines ends in a digit, and the next starts with a letter, with at least two
// characters on each side. No rule in the table keeps such a break, so every break must become one
// space. That includes the one before "the end.", which has no break after it. The start and end
// checks show nothing is lost or reordered at either end.
TEST(LineBreakCleanupTest, BookLengthTextIsJoinedLineByLine) {
  QString text;
  for (int i = 0; i < 50000; ++i) text += QStringLiteral("word number %1\r\n").arg(i);
  text += QStringLiteral("the end.");
  LineBreakCleanup::RemoveInappropriateReturns(text, kNormal);
  EXPECT_FALSE(text.contains(QStringLiteral("\r\n")));
  EXPECT_TRUE(text.startsWith(QStringLiteral("word number 0 word number 1 ")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("word number 49999 the end.")));
}

}  // namespace
