// How a segment's text is cut into the pieces the engine is given one call at a time.
#include <gtest/gtest.h>

#include "stream_plan.h"

namespace sapi {
namespace {

// The pieces as the text they hold, each followed by "|" where a sentence ends there and "~"
// where the cut falls inside one.
std::string shown(const QString& text, const std::vector<Piece>& pieces) {
  QString out;
  for (const Piece& p : pieces)
    out += "[" + text.mid(p.from, p.to - p.from) + "]" + (p.sentenceEnd ? "|" : "~");
  return out.toStdString();
}

TEST(StreamPlan, PiecesEndAtASentenceElseAClauseElseABlankAndNeverSplitACharacter) {
  // clang-format off
  const struct { const char* name; const char* text; int from; std::vector<int> starts; const char* pieces; } cases[] = {
      {"short enough",            "Short.",                0, {0},        "[Short.]|"},
      {"at the last sentence",    "One. Two. Three.",      0, {0, 5, 10}, "[One. Two. ]|[Three.]|"},
      {"from a skip's place",     "One. Two. Three.",      5, {0, 5, 10}, "[Two. ]|[Three.]|"},
      {"after a clause's mark",   "ab, cdef ghij",         0, {0},        "[ab, ]~[cdef ghij]|"},
      {"after the last blank",    "abcd efgh ijkl",        0, {0},        "[abcd efgh ]~[ijkl]|"},
      {"no blank in reach",       "abcdefghijklmnop",      0, {0},        "[abcdefghij]~[klmnop]|"},
      {"a surrogate pair kept",   "abcdefghi\U0001F600jk", 0, {0},        "[abcdefghi]~[\U0001F600jk]|"},
      {"a paragraph's CR LF kept", "One two.\r\n\r\nThree.", 0, {0, 12}, "[One ]~[two.\r\n\r\n]|[Three.]|"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(shown(text, planPieces(text, c.from, c.starts, 10)), c.pieces);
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
    ASSERT_LE(p.to - p.from, kMostPieceCharacters);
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
