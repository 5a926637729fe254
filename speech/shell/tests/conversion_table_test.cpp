// Conversion tables: reading rules from a table file and applying them, and the main window's
// choice of table from its menu.
#include "documents/conversion_table.h"

#include <forms/dialogs.h>
#include <qt_scratch_files.h>

#include "shell_fixture.h"

namespace {

using ConversionTable::Rule;

TEST(ConversionTableTest, ReadsRulesAndSkipsComments) {
  const QByteArray file =
      "Dr.=Doctor\r\n"
      "=x\r\n"  // begins with "=": a comment
      "no equals sign here\r\n"
      "\r\n"
      "a=\r"  // lone CR ends a line
      "x=y=z\r\n"
      "one\ntwo=2\n"  // LF ends a line as CR LF does
      " sp = ace \r\n"
      "caf\xe9=cafe";  // Windows-1252 byte, last line without a break
  // clang-format off
  const std::vector<Rule> expected = {
      {"Dr.",                     "Doctor"},
      {"a",                       ""},
      {"x",                       "y=z"},
      {"two",                     "2"},
      {" sp ",                    " ace "},
      {QString::fromUtf8("café"), "cafe"},
  };
  // clang-format on
  EXPECT_EQ(ConversionTable::ParseRules(file), expected);
  EXPECT_TRUE(ConversionTable::ParseRules("").empty());
  EXPECT_TRUE(ConversionTable::ParseRules("comment\r\n= only\r\n").empty());
}

TEST(ConversionTableTest, AppliesRulesInOrder) {
  struct Case {
    std::vector<Rule> rules;
    const char* input;
    const char* expected;
  } const cases[] = {
      {{{"Dr.", "Doctor"}}, "dr. smith and DR. jones", "Doctor smith and Doctor jones"},
      {{{"a", ""}}, "A banana", " bnn"},
      {{{"x", "y=z"}}, "x", "y=z"},
      {{{"ab", "c"}, {"c", "d"}}, "ab", "d"},
      {{{"c", "d"}, {"ab", "c"}}, "ab", "c"},
      {{{"he ", "she "}}, "he said the", "she said the"},
      // The inserted text is not searched again by the same rule.
      {{{"a", "aa"}}, "aXa", "aaXaa"},
      {{{"ab", "b"}}, "aabb", "abb"},
      {{}, "unchanged", "unchanged"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.input);
    ConversionTable::ApplyRules(text, c.rules);
    EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.input;
  }
}

// A table whose rules grow the text is given up whole before the text passes the limit, so a
// doubling table cannot eat the memory; rules that keep or shrink the text always apply.
TEST(ConversionTableTest, StopsBeforeTheTextPassesTheLimit) {
  const std::vector<Rule> doubling(40, Rule{"o", "oo"});
  struct Case {
    std::vector<Rule> rules;
    const char* input;
    qsizetype largest;
    ConversionTable::Outcome outcome;
    const char* expected;
  } const cases[] = {
      {doubling, "foo", 1000, ConversionTable::Outcome::TooLong, "foo"},
      {{{"a", "bcd"}, {"x", "yy"}}, "ax", 5, ConversionTable::Outcome::Applied, "bcdyy"},
      {{{"a", "bcd"}, {"x", "yy"}}, "ax", 4, ConversionTable::Outcome::TooLong, "ax"},
      // Already past the limit, a shrinking rule still applies.
      {{{"long", "l"}, {"same", "SAME"}}, "long same", 3, ConversionTable::Outcome::Applied, "l SAME"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.input);
    EXPECT_EQ(ConversionTable::ApplyRules(text, c.rules, c.largest), c.outcome) << c.input;
    EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.input;
  }
}

TEST(ConversionTableTest, ATableGivenUpForLengthIsReported) {
  forms::ScriptedDialogs dialogs;
  const QString path = testmain::scratchPath("doubling.tab");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("o=oo\n").repeated(40));
  file.close();
  QString text = "foo";
  EXPECT_EQ(ConversionTable::ApplyTableFile(text, path, 1 << 20), ConversionTable::Outcome::TooLong);
  EXPECT_EQ(text, "foo");
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains("longer than the editor can hold"));
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.endsWith(path));
}

class ConvertByTableTest : public ShellTest {
 protected:
  forms::MenuItem& tableItem(int index, const QString& caption, const QString& tag) {
    auto& item = form->add<forms::MenuItem>("menuConversionsTableItem", index, nullptr);
    item.setCaption(caption);
    item.setTag(tag);
    return item;
  }

  QString converted(const QString& input) {
    QString text = input;
    form->textCleanup().ConvertByTable(text);
    return text;
  }
};

TEST_F(ConvertByTableTest, UsesTheCheckedTableOrElseTheFirst) {
  writeProgramFile("abbrev.tab", "Dr.=Doctor\r\n");
  writeProgramFile("names.tab", "smith=Smyth\r\n");
  tableItem(0, "Abbrev", "abbrev.tab");
  tableItem(1, "Names", "names.tab");

  EXPECT_EQ(converted("dr. smith"), "Doctor smith");
  form->textCleanup().menuConversionsTableItem_Click(1);
  EXPECT_EQ(form->textCleanup().conversionTableFile(), "Names");
  EXPECT_EQ(converted("dr. smith"), "dr. Smyth");

  // Clicking the chosen table again keeps it chosen.
  form->textCleanup().menuConversionsTableItem_Click(1);
  EXPECT_TRUE(form->find<forms::MenuItem>("menuConversionsTableItem", 1)->checked());
  EXPECT_FALSE(form->find<forms::MenuItem>("menuConversionsTableItem", 0)->checked());
}

TEST_F(ConvertByTableTest, LeavesTheTextWhenThereIsNoUsableTable) {
  // No table at all: item 0 keeps an empty caption.
  tableItem(0, "", "");
  EXPECT_EQ(converted("dr. smith"), "dr. smith");

  // A table deleted after start-up, and an empty table file.
  form->find<forms::MenuItem>("menuConversionsTableItem", 0)->setCaption("Gone");
  form->find<forms::MenuItem>("menuConversionsTableItem", 0)->setTag("gone.tab");
  EXPECT_EQ(converted("dr. smith"), "dr. smith");
  writeProgramFile("gone.tab", "");
  EXPECT_EQ(converted("dr. smith"), "dr. smith");
}

}  // namespace
