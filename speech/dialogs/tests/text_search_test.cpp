/*
 * Tests TextSearch's find and replace functions, then the Find and Replace windows, against a Text
 * editor placed in a main window named "Form1". setSearchEditor gives the search code that editor,
 * and a fake beeper records the tones played when nothing is found. The table test starts each
 * action from a given text and selection, then checks the result, the text, the new selection and
 * the tones.
 */
#include "editor/text_search.h"

#include <gtest/gtest.h>

#include <core/beep.h>
#include <forms/form.h>

#include "dialogs/form_find.h"
#include "dialogs/form_replace.h"
#include "editor/edit_box.h"
#include "editor/search_target.h"
#include "editor/text_control.h"

namespace {

using Tone = core::FakeBeeper::Tone;

// A main window with the editor, as the Find and Replace windows expect it.
class MainWindow : public forms::Form {
 public:
  MainWindow() : Form("Form1") {
    Text1 = new Text;
    add<forms::UserControl>("Text1", -1, Text1).setGeometry({0, 0, 6000, 4000});
  }
  Text* Text1;
};

class SearchTest : public ::testing::Test {
 protected:
  // The fake beeper is swapped in before the window loads, and TearDown puts back the beeper that
  // setBeeper returned, undoing both steps in reverse order.
  void SetUp() override {
    previous = core::setBeeper(&beeps);
    main.load();
    main.show();
    setSearchEditor(main.Text1);
  }
  void TearDown() override {
    setSearchEditor(nullptr);
    core::setBeeper(previous);
  }
  Text& editor() { return *main.Text1; }
  void select(int start, int length) {
    editor().setSelStart(start);
    editor().setSelLength(length);
  }

  core::FakeBeeper beeps;
  core::Beeper* previous = nullptr;
  MainWindow main;
};

enum class Action { FindNext, Replace, ReplaceAll };

// The rows show the selection rules. FindNext searches on from the caret and wraps to the start,
// and a match that begins inside the current selection, like "bab" at 2 with 1..2 selected, is
// still found. On a miss the selection collapses to its start and a tone plays, and the 30 passed
// to FindNext shows up as that tone's second value. Each "\r\n" counts as two characters, so "fox"
// lies at 6. ReplaceNext leaves a selected match alone, replaces the next one and selects the
// inserted text. ReplaceAll does not search inside its own replacements, so "xaby" is not matched
// again.
TEST_F(SearchTest, ActionTable) {
  const struct {
    const char* name;
    Action action;
    const char* text;
    int selStart, selLength;
    const char* what;
    const char* with;
    bool matchCase;
    bool result;
    const char* expectedText;
    int expectedStart, expectedLength;
    std::vector<Tone> expectedBeeps;
  } rows[] = {
      {"finds after the caret",
       Action::FindNext,
       "one two one",
       1,
       0,
       "one",
       "",
       false,
       true,
       "one two one",
       8,
       3,
       {}},
      {"wraps from the end",
       Action::FindNext,
       "one two one",
       11,
       0,
       "one",
       "",
       false,
       true,
       "one two one",
       0,
       3,
       {}},
      {"single occurrence found again",
       Action::FindNext,
       "a two b",
       2,
       3,
       "two",
       "",
       false,
       true,
       "a two b",
       2,
       3,
       {}},
      {"starting inside the selection",
       Action::FindNext,
       "xababx",
       1,
       2,
       "bab",
       "",
       false,
       true,
       "xababx",
       2,
       3,
       {}},
      {"ignores case",
       Action::FindNext,
       "Hello hello",
       0,
       0,
       "HELLO",
       "",
       false,
       true,
       "Hello hello",
       0,
       5,
       {}},
      {"case ticked",
       Action::FindNext,
       "Hello hello",
       0,
       0,
       "hello",
       "",
       true,
       true,
       "Hello hello",
       6,
       5,
       {}},
      {"not found collapses and beeps",
       Action::FindNext,
       "abc",
       1,
       2,
       "z",
       "",
       false,
       false,
       "abc",
       1,
       0,
       {{200, 30}}},
      {"empty search does nothing", Action::FindNext, "abc", 1, 1, "", "", false, false, "abc", 1, 1, {}},
      {"offsets count line breaks",
       Action::FindNext,
       "a\r\nb\r\nfox",
       0,
       0,
       "fox",
       "",
       false,
       true,
       "a\r\nb\r\nfox",
       6,
       3,
       {}},
      {"replace from the caret",
       Action::Replace,
       "cat cat",
       0,
       0,
       "cat",
       "dog",
       false,
       true,
       "dog cat",
       0,
       3,
       {}},
      {"replace skips the selected one",
       Action::Replace,
       "cat cat",
       0,
       3,
       "cat",
       "bird",
       false,
       true,
       "cat bird",
       4,
       4,
       {}},
      {"replace wraps", Action::Replace, "cat x", 0, 3, "cat", "a\r\nb", false, true, "a\r\nb x", 0, 4, {}},
      {"replace not found", Action::Replace, "abc", 0, 0, "z", "y", false, false, "abc", 0, 0, {{200, 20}}},
      {"replace all once",
       Action::ReplaceAll,
       "Ab ab AB",
       4,
       1,
       "ab",
       "xaby",
       false,
       true,
       "xaby xaby xaby",
       0,
       0,
       {}},
      {"replace all by case",
       Action::ReplaceAll,
       "Ab ab AB",
       4,
       1,
       "ab",
       "-",
       true,
       true,
       "Ab - AB",
       0,
       0,
       {}},
      {"replace all absent",
       Action::ReplaceAll,
       "abc",
       1,
       1,
       "z",
       "y",
       false,
       false,
       "abc",
       1,
       1,
       {{200, 20}}},
      {"replace all empty", Action::ReplaceAll, "abc", 1, 1, "", "y", false, false, "abc", 1, 1, {}},
  };
  // Text, selection and recorded tones are reset for every row, so each row stands alone.
  for (const auto& r : rows) {
    editor().setText(r.text);
    select(r.selStart, r.selLength);
    beeps.tones.clear();
    bool result = false;
    switch (r.action) {
      case Action::FindNext:
        result = TextSearch::FindNext(editor(), r.what, r.matchCase, 30);
        break;
      case Action::Replace:
        result = TextSearch::ReplaceNext(editor(), r.what, r.with, r.matchCase);
        break;
      case Action::ReplaceAll:
        result = TextSearch::ReplaceAll(editor(), r.what, r.with, r.matchCase);
        break;
    }
    EXPECT_EQ(result, r.result) << r.name;
    EXPECT_EQ(editor().text(), QString(r.expectedText)) << r.name;
    EXPECT_EQ(editor().SelStart(), r.expectedStart) << r.name;
    EXPECT_EQ(editor().SelLength(), r.expectedLength) << r.name;
    EXPECT_EQ(beeps.tones, r.expectedBeeps) << r.name;
  }
}

TEST_F(SearchTest, ReplaceAllClearsUndoWhileAbsentLeavesIt) {
  editor().setText("abc");
  editor().setSelStart(3);
  // Inserting "d" gives the editor something to undo.
  editor().Insert("d");
  // When nothing matches, the undo history is left alone. When something matches, it is cleared.
  TextSearch::ReplaceAll(editor(), "z", "y", false);
  EXPECT_TRUE(editor().box(0).document()->isUndoAvailable());
  TextSearch::ReplaceAll(editor(), "a", "y", false);
  EXPECT_FALSE(editor().box(0).document()->isUndoAvailable());
  EXPECT_EQ(editor().text(), "ybcd");
}

TEST_F(SearchTest, FindWindowLoadsTranslatesAndHides) {
  // Using find-> on the empty slot is what brings the window up in this test.
  forms::FormSlot<FormFind> find;
  // F3 before the window was ever shown: it loads, shows itself and finds nothing to search.
  editor().setText("alpha beta");
  find->CommandFind_Click();
  EXPECT_TRUE(find->isVisible());
  // With an empty search box, the Find button is disabled, the selection stays unchanged and no
  // tone plays.
  EXPECT_FALSE(find->CommandFind.enabled());
  EXPECT_EQ(editor().SelLength(), 0);
  EXPECT_TRUE(beeps.tones.empty());
  EXPECT_EQ(find->parentWidget(), &main);

  find->TextFind.setText("beta");
  EXPECT_TRUE(find->CommandFind.enabled());
  find->CommandFind.click();
  EXPECT_EQ(editor().SelStart(), 6);
  find->CommandCancel.click();
  // Cancel only hides the window, so it stays loaded and keeps its typed text until it is
  // unloaded.
  EXPECT_FALSE(find->isVisible());
  EXPECT_TRUE(find.isLoaded());
  find->showForm(&main);
  EXPECT_EQ(find->TextFind.text(), "beta");  // kept while loaded
  find.unload();
  EXPECT_EQ(find->TextFind.text(), "");
}

TEST_F(SearchTest, ReplaceWindowButtonsActOnTheEditor) {
  forms::FormSlot<FormReplace> replace;
  editor().setText("red red red");
  replace->TextFind.setText("red");
  replace->TextReplace.setText("blue");
  // Find selects the first "red". Replace then keeps that selected match and replaces the next
  // one, giving "red blue red".
  EXPECT_TRUE(replace->Find());
  EXPECT_EQ(editor().SelStart(), 0);
  replace->CommandReplace.click();
  EXPECT_EQ(editor().text(), "red blue red");
  replace->CommandReplaceAll.click();
  EXPECT_EQ(editor().text(), "blue blue blue");
  replace->TextFind.setText("");
  EXPECT_FALSE(replace->CommandFind.enabled());
  // Clearing the search text disables Find but not Replace, and Find() returns false.
  EXPECT_TRUE(replace->CommandReplace.enabled());
  EXPECT_FALSE(replace->Find());
}

}  // namespace
