#include "controller/line_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Entry {
  QString text;
  int32_t start;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.text.size() << " chars at " << e.start << "}";
}

std::vector<Entry> entriesOf(const LineQueue& queue) {
  std::vector<Entry> entries;
  for (int32_t i = 0; i < queue.LineCount; ++i) entries.push_back({queue.Lines[i], queue.LineStarts[i]});
  return entries;
}

QString repeated(char c, int n) {
  return QString(n, QLatin1Char(c));
}

struct SplitCase {
  const char* name;
  QString text;
  std::vector<Entry> expected;
};

TEST(LineQueueTest, SplitsAtCrLfOnlyAndCutsLongLines) {
  const std::vector<SplitCase> cases = {
      {"empty text", "", {}},
      {"one line", "abc", {{"abc", 1}}},
      {"two lines", "a\r\nb", {{"a", 1}, {"b", 4}}},
      {"trailing break", "a\r\n", {{"a", 1}, {"", 4}}},
      {"break alone", "\r\n", {{"", 1}, {"", 3}}},
      {"lone LF stays", "a\nb", {{"a\nb", 1}}},
      {"lone CR stays", "a\rb\r\nc", {{"a\rb", 1}, {"c", 6}}},
      {"exactly 1024", repeated('x', 1024), {{repeated('x', 1024), 1}}},
      {"1025 characters", repeated('x', 1025), {{repeated('x', 1024), 1}, {"x", 1025}}},
      {"2500 then x",
       repeated('w', 2500) + "\r\nx",
       {{repeated('w', 1024), 1}, {repeated('w', 1024), 1025}, {repeated('w', 452), 2049}, {"x", 2503}}},
      {"tab becomes space", "a\tb\r\nc", {{"a b", 1}, {"c", 6}}},
      {"tabs across a cut", repeated('x', 1023) + "\t\ty", {{repeated('x', 1023) + " ", 1}, {" y", 1025}}},
      {"a run with no blank is cut at the limit, then between words",
       repeated('w', 1030) + " ab",
       {{repeated('w', 1024), 1}, {"wwwwww ab", 1025}}},
      {"long line ending in a break",
       repeated('z', 1030) + "\r\n",
       {{repeated('z', 1024), 1}, {"zzzzzz", 1025}, {"", 1033}}},
  };
  for (const auto& c : cases) {
    LineQueue queue;
    queue.split(c.text);
    EXPECT_EQ(entriesOf(queue), c.expected) << c.name;
    EXPECT_EQ(queue.LineCount, static_cast<int32_t>(c.expected.size())) << c.name;
    EXPECT_EQ(queue.LineStarts.size(), c.expected.size()) << c.name;
  }
}

// A line of words: the cut comes after the last blank within the limit, or after the last sentence
// end followed by a blank, so no entry ends or starts inside a word.
TEST(LineQueueTest, LongLinesAreCutBetweenWords) {
  const QString word = QStringLiteral("Mississippi ");  // 12 characters
  struct WordsCase {
    const char* name;
    QString line;
    std::vector<qsizetype> lengths;
  };
  const QString words = word.repeated(208) + QStringLiteral("end");  // 2499 characters
  const QString sentence = word.repeated(40) + QStringLiteral("river. ") + word.repeated(50);
  const std::vector<WordsCase> cases = {
      // The 86th word runs over characters 1021 to 1032: the first entry ends after the 85th.
      {"after the last blank", words, {1020, 1020, 459}},
      {"after the last sentence end", sentence, {487, 600}},
      {"a blank at the limit ends the entry", repeated('x', 1023) + " y", {1024, 1}},
  };
  for (const auto& c : cases) {
    LineQueue queue;
    queue.split(c.line + QStringLiteral("\r\nnext"));
    std::vector<qsizetype> lengths;
    int32_t expectedStart = 1;
    for (int32_t i = 0; i + 1 < queue.LineCount; ++i) {
      lengths.push_back(queue.Lines[i].size());
      EXPECT_EQ(queue.LineStarts[i], expectedStart) << c.name << ": entry " << i;
      EXPECT_EQ(queue.Lines[i], c.line.mid(expectedStart - 1, queue.Lines[i].size())) << c.name;
      expectedStart += static_cast<int32_t>(queue.Lines[i].size());
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(queue.Lines.last(), QStringLiteral("next")) << c.name;
    EXPECT_EQ(queue.LineStarts.back(), c.line.size() + 3) << c.name;
  }
}

// A cut inside a tag would hand both halves of it to the engine as text: blanks in a tag, also one
// after a sentence end in an attribute's value, are no places to cut, and a run with no blank is
// cut before a tag that the limit falls into.
TEST(LineQueueTest, LongLinesAreNeverCutInsideATag) {
  struct TagCase {
    const char* name;
    QString line;
    qsizetype firstLength;
  };
  const std::vector<TagCase> cases = {
      {"a blank inside a tag at the limit",
       repeated('x', 1010) + R"( <VOICE REQUIRED="Gender=Female"/> tail)", 1011},
      {"a sentence end inside a value",
       repeated('x', 1000) + R"( <BOOKMARK MARK="end. more"/>)" + repeated('z', 20), 1001},
      {"single quotes", repeated('x', 1015) + R"( <PITCH MIDDLE='a b'/>)" + repeated('z', 9), 1016},
      {"no blank: the cut goes before the tag", repeated('x', 1020) + "<EMPH>" + repeated('y', 10), 1020},
      {"a comment", repeated('x', 1018) + " <!-- a b -->" + repeated('y', 10), 1019},
  };
  for (const auto& c : cases) {
    LineQueue queue;
    queue.split(c.line);
    ASSERT_EQ(queue.LineCount, 2) << c.name;
    EXPECT_EQ(queue.Lines[0].size(), c.firstLength) << c.name;
    EXPECT_EQ(queue.Lines[0] + queue.Lines[1], c.line) << c.name;
    EXPECT_EQ(queue.LineStarts[1], c.firstLength + 1) << c.name;
  }
}

// Speaking from a column inside a tag starts at the tag, not in its middle.
TEST(LineQueueTest, SpeakingFromAColumnInsideATagStartsAtTheTag) {
  const QString entry = R"(Say <BOOKMARK MARK="one"/> it "now")";
  struct ColumnCase {
    int32_t column, start;
  };
  for (const ColumnCase& c :
       std::vector<ColumnCase>{{0, 0}, {4, 4}, {5, 4}, {19, 4}, {25, 4}, {26, 26}, {31, 31}})
    EXPECT_EQ(LineQueue::startOutsideTag(entry, c.column), c.start) << "column " << c.column;
}

TEST(LineQueueTest, SplitReplacesTheWholeQueueAndClearEmptiesIt) {
  LineQueue queue;
  queue.split("a\r\nb\r\nc");
  queue.split("z");
  EXPECT_EQ(entriesOf(queue), (std::vector<Entry>{{"z", 1}}));
  queue.clear();
  EXPECT_EQ(queue.LineCount, 0);
  EXPECT_TRUE(queue.Lines.isEmpty());
  EXPECT_TRUE(queue.LineStarts.empty());
}

}  // namespace
