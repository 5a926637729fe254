// How a segment's text is cut into the pieces the engine is given one call at a time.
#include <gtest/gtest.h>

#include "stream_plan.h"

namespace sapi {
namespace {

// The pieces as the text they hold, each followed by "|" where a sentence ends there and "~"
// where the cut falls inside one.
QString shown(const QString& text, const std::vector<Piece>& pieces) {
  QString out;
  for (const Piece& p : pieces)
    out += "[" + text.mid(p.from, p.to - p.from) + "]" + (p.sentenceEnd ? "|" : "~");
  return out;
}

TEST(StreamPlan, PiecesEndAtASentenceElseAClauseElseABlankAndNeverSplitACharacter) {
  const QString x238(238, 'x');
  // A smiling face (a surrogate pair) and a lone low surrogate after it.
  const QString smileAndLone = QString::fromUtf8("\U0001F600") + QChar(0xDC00);
  const auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
  // Pieces of `most` characters; a run without a blank may go on to `longest`.
  // clang-format off
  const struct { const char* name; QString text; int from; std::vector<int> starts; int most, longest; QString pieces; } cases[] = {
      {"short enough",             utf8("Short."),                0, {0},        10, 10, utf8("[Short.]|")},
      {"at the last sentence",     utf8("One. Two. Three."),      0, {0, 5, 10}, 10, 10, utf8("[One. Two. ]|[Three.]|")},
      {"from a skip's place",      utf8("One. Two. Three."),      5, {0, 5, 10}, 10, 10, utf8("[Two. ]|[Three.]|")},
      {"after a clause's mark",    utf8("ab, cdef ghij"),         0, {0},        10, 10, utf8("[ab, ]~[cdef ghij]|")},
      {"after the last blank",     utf8("abcd efgh ijkl"),        0, {0},        10, 10, utf8("[abcd efgh ]~[ijkl]|")},
      {"a paragraph's CR LF kept", utf8("One two.\r\n\r\nThree."), 0, {0, 12},  10, 10, utf8("[One ]~[two.\r\n\r\n]|[Three.]|")},
      // A run without a blank goes on to its end, the next blank or the next sentence.
      {"a run to the text's end",  utf8("abcdefghijklmnop"),      0, {0},        10, 20, utf8("[abcdefghijklmnop]|")},
      {"a run to its blank",       utf8("abcdefghijklmn opq"),    0, {0},        10, 20, utf8("[abcdefghijklmn ]~[opq]|")},
      {"a run to a sentence",      utf8("abcdefghijkl. Two."),    0, {0, 14},    10, 20, utf8("[abcdefghijkl. ]|[Two.]|")},
      {"a blank before a run",     utf8(" abcdefghijklmn opq"),   0, {0},        10, 20, utf8("[ abcdefghijklmn ]~[opq]|")},
      // Longer than that: cut between what a reader sees as characters.
      {"no blank in reach",        utf8("abcdefghijklmnop"),      0, {0},        10, 10, utf8("[abcdefghij]~[klmnop]|")},
      {"a surrogate pair kept",    utf8("abcdefghi\U0001F600jk"), 0, {0},        10, 10, utf8("[abcdefghi]~[\U0001F600jk]|")},
      {"a letter and its marks",   utf8("abcdefghie\u0301\u0301jk"), 0, {0},     10, 10, utf8("[abcdefghi]~[e\u0301\u0301jk]|")},
      {"a family emoji kept",      utf8("abcdefgh\U0001F468\u200D\U0001F469\u200D\U0001F467ijkl"), 0, {0}, 10, 10,
                                   utf8("[abcdefgh]~[\U0001F468\u200D\U0001F469\u200D\U0001F467ij]~[kl]|")},
      {"a letter under more marks than the bound", utf8("e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301f"),
                                   0, {0},                                   10, 10,
                                   utf8("[e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301]~[\u0301\u0301f]|")},
      {"a pair before a lone low surrogate", x238 + smileAndLone, 0, {0},   240, 240,
                                   "[" + x238 + smileAndLone.left(2) + "]~[" + smileAndLone.right(1) + "]|"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(c.text, planPieces(c.text, c.from, c.starts, c.most, c.longest)), c.pieces);
  }
}

TEST(StreamPlan, AnHourOfTextIsCutIntoBoundedPiecesThatJoinIntoIt) {
  QString text;
  std::vector<int> starts;
  for (int n = 0; text.size() < 60000; ++n) {
    starts.push_back(int(text.size()));
    text += n % 7 == 6 ? QString(300, 'x') + ". " : QString("A sentence %1, of a book.\r\n\r\n").arg(n);
  }
  const std::vector<Piece> pieces = planPieces(text, 0, starts);
  int at = 0;
  for (const Piece& p : pieces) {
    ASSERT_EQ(p.from, at);
    ASSERT_GT(p.to, p.from);
    // A run of 300 letters is one piece with its sentence's end; the rest keeps the shorter bound.
    ASSERT_LE(p.to - p.from, text.mid(p.from, 300) == QString(300, 'x') ? 302 : kMostPieceCharacters);
    at = p.to;
  }
  EXPECT_EQ(at, text.size());
}

TEST(StreamPlan, APartKeepsTheMarksAndBreaksThatStandInItAndTheirSourcePlaces) {
  Segment s;
  s.text = "abcdef";
  s.sourcePositions = {10, 11, 12, 13, 14, 15};
  s.breaks = {{3, 200}, {6, 100}};
  s.marks = {{0, "a", 9}, {3, "b", 12}, {6, "c", 16}};
  const Segment head = segmentPart(s, 0, 3), tail = segmentPart(s, 3, 6);
  EXPECT_EQ(head.text, "abc");
  EXPECT_EQ(head.sourcePositions, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(head.breaks, std::vector<Break>{});
  EXPECT_EQ(head.marks, (std::vector<Mark>{{0, "a", 9}}));
  EXPECT_EQ(tail.text, "def");
  EXPECT_EQ(tail.sourcePositions, (std::vector<int>{13, 14, 15}));
  EXPECT_EQ(tail.breaks, (std::vector<Break>{{0, 200}, {3, 100}}));
  EXPECT_EQ(tail.marks, (std::vector<Mark>{{0, "b", 12}, {3, "c", 16}}));
}

}  // namespace
}  // namespace sapi
