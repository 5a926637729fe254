/*
 * Tests the translation table. It covers lookups of normalised texts, translation of a form's
 * controls by kind, the line format of language files and their edge cases, the default file named
 * after the program, and space collapsing. The fixture loads a test language file and ends by
 * loading a path that does not exist, which empties the table for the next test.
 */
#include "support/multi_lang.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <forms/form.h>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdlib>

namespace {

using namespace forms;

class MultiLangTest : public ::testing::Test {
 protected:
  void SetUp() override { MultiLang::LoadLanguageFile(ORABEL_TEST_DATA_DIR "/italiano.lng"); }
  void TearDown() override { MultiLang::LoadLanguageFile("/nonexistent/none.lng"); }
};

TEST_F(MultiLangTest, LooksUpNormalisedTextsFirstEntryWins) {
  const struct {
    const char* text;
    const char* expected;
  } rows[] = {
      {"Fi&nd what:", "&Trova:"},
      {"Match &case", "&Maiùscole/minuscole"},  // stored as "match   CASE": spaces, case, "&" do not matter
      {"M&atch case", "&Maiùscole/minuscole"},
      {"  &Find   Next ", "&Trova successivo"},
      {"Two-line\r\nmessage", "Messaggio\r\nsu due righe"},
      {"Two-line \r\nmessage", "Two-line \r\nmessage"},  // stored lines are trimmed one by one
      {"No translation", ""},
      {"Last", "Ult"},
      {"Unknown  text", "Unknown  text"},  // returned as given, not normalised
      {"", ""},
  };
  // "&", case and runs of spaces are ignored on both the asked and the stored side. "No
  // translation" has an entry whose translation is empty, so it returns "" rather than itself.
  for (const auto& r : rows) EXPECT_EQ(MultiLang::TranslateText(r.text), QString(r.expected)) << r.text;
  EXPECT_EQ(MultiLang::entryCount(), 12);
}

TEST_F(MultiLangTest, TranslatesEachKindOfControlByItsTable) {
  Form form("FormAll");
  form.setCaption("Unknown caption");
  const QString tip = "A tool tip";
  auto& text = form.add<TextBox>("Text1");
  text.setText("Hello");
  auto& label = form.add<Label>("Label1");
  label.setCaption("Fi&nd what:");
  auto& frame = form.add<Frame>("Frame1");
  frame.setCaption("Frame title");
  auto& button = form.add<CommandButton>("Command1");
  button.setCaption("find next");
  auto& combo = form.add<ComboBox>("Combo1");
  combo.addItem("Hello");
  auto& check = form.add<CheckBox>("Check1");
  check.setCaption("Match &case");
  auto& menu = form.add<MenuItem>("menuFile", -1, nullptr);
  menu.setCaption("&File");
  auto& option = form.add<OptionButton>("Option1");
  option.setCaption("option");
  auto& list = form.add<ListBox>("List1");
  list.addItem("Hello");
  auto& picture = form.add<PictureBox>("Picture1");
  auto& slider = form.add<Slider>("Slider1");
  form.add<Timer>("Timer1");
  form.add<Line>("Line1");
  auto& user = form.add<UserControl>("Text2", -1, new QPlainTextEdit);
  for (Control* c : std::vector<Control*>{&text, &label, &frame, &button, &combo, &check, &option, &list,
                                          &picture, &slider, &user})
    c->setToolTip(tip);

  MultiLang::TranslateForm(form);

  // With no entry for its caption, the form keeps the caption as set.
  EXPECT_EQ(form.caption(), "Unknown caption");
  const QString tipIt = "Un suggerimento";
  const struct {
    Control* control;
    QString caption;
    QString toolTip;
  } rows[] = {
      {&text, "", tipIt},
      {&label, "&Trova:", tipIt},
      {&frame, "Titolo della cornice", tipIt},
      {&button, "&Trova successivo", tipIt},
      {&combo, "", tipIt},
      {&check, "&Maiùscole/minuscole", tipIt},
      {&menu, "&Archivio", ""},
      {&option, "option", tip},
      {&list, "", tip},
      {&picture, "", tip},
      {&slider, "", tip},
      {&user, "", tip},
  };
  // Text boxes, labels, frames, buttons, combos and check boxes get their tool tips translated.
  // The menu item gets its caption but no tool tip. The option, list, picture, slider and user
  // control keep the tip as set.
  for (const auto& r : rows) {
    EXPECT_EQ(r.control->caption(), r.caption) << r.control->name().toStdString();
    EXPECT_EQ(r.control->toolTip(), r.toolTip) << r.control->name().toStdString();
  }
  // Contents are not translated: the text box text and the list items stay as set.
  EXPECT_EQ(text.text(), "Hello");
  EXPECT_EQ(combo.list(0), "Hello");
  EXPECT_EQ(list.list(0), "Hello");
}

TEST(MultiLang, FileEndAndMissingFiles) {
  // A line starting with 1 holds the text and a line starting with 2 its translation; further
  // lines continue the entry and are joined with CR LF, as "Two\nlines" shows.
  const struct {
    QByteArray bytes;
    const char* lookup;
    const char* expected;
  } rows[] = {
      {"1Yes\r\n2Si\r\n", "Yes", "Si"},
      {"1Yes\r\n2Sii", "Yes", "Sii"},        // a last line of three bytes is read
      {"1Yes\r\n2S", "Yes", ""},             // one of two bytes is not
      {"1Yes\r\n2Si\r\n\r\n", "Yes", "Si"},  // a final empty line adds nothing
      {"1Yes\r\n2Si\r\n\r\nx\r\n", "Yes", "Si\r\n\r\nx"},
      {"1Yes\n2Si\n", "Yes", "Si"},  // LF ends a line as CR LF does
      {"1Two\nlines\n2Due\nrighe\n", "Two\r\nlines", "Due\r\nrighe"},
      {"1Yes\r2Si\r", "Yes", "Si"},  // CR alone ends a line
      {"", "Yes", "Yes"},
  };
  // The same scratch file is rewritten for each row, and each load replaces the whole table, so
  // the empty file's row finds no entry left from earlier rows.
  for (const auto& r : rows) {
    QFile f(testmain::scratchPath("case.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.bytes);
    f.close();
    MultiLang::LoadLanguageFile(f.fileName());
    EXPECT_EQ(MultiLang::TranslateText(r.lookup), QString(r.expected)) << r.bytes.toStdString();
  }
  MultiLang::LoadLanguageFile(testmain::scratchPath("missing.lng"));
  // A missing file leaves the table empty, and lookups return the text as asked.
  EXPECT_EQ(MultiLang::entryCount(), 0);
  EXPECT_EQ(MultiLang::TranslateText("Yes"), "Yes");
}

TEST(MultiLang, EmptyPathLoadsTheFileNamedAfterTheProgram) {
  QString folder = testmain::scratchPath("prog");
  QDir().mkpath(folder);
  // The program folder comes from ORABEL_PROGRAM_DIR, and the file carries the test binary's name.
  setenv("ORABEL_PROGRAM_DIR", folder.toLocal8Bit().constData(), 1);
  QFile f(folder + "/orabel_support_tests.lng");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1Open\r\n2Apri\r\n");
  f.close();
  MultiLang::LoadLanguageFile("");
  // The loaded entries stay after the variable is gone.
  unsetenv("ORABEL_PROGRAM_DIR");
  // The "&" in the asked text is ignored, so "&Open" finds the "Open" entry.
  EXPECT_EQ(MultiLang::TranslateText("&Open"), "Apri");
  MultiLang::LoadLanguageFile("/nonexistent");
}

TEST(MultiLang, CollapseSpaces) {
  EXPECT_EQ(MultiLang::CollapseSpaces(""), "");
  // Each run of spaces becomes one space. The tab is kept, so the spaces on each side of it
  // collapse separately, and leading and trailing runs keep one space.
  EXPECT_EQ(MultiLang::CollapseSpaces("  a   b \t  c "), " a b \t c ");
}

}  // namespace
