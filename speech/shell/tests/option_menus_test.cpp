// The shell's option menus and launchers: check marks, word wrap, process priority, fonts, the
// interface language with its restart question, and the clean-up commands of the Edit menu.
#include <forms/dialogs.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>

#include "shell/process_priority.h"
#include "shell_fixture.h"

namespace {

using OptionMenusTest = ShellTest;

TEST_F(OptionMenusTest, CheckMarksToggleAndWordWrapKeepsTheText) {
  // Each of these items starts unchecked in the fixture and flips on every click, so two clicks
  // bring it back.
  for (forms::MenuItem* item : {form->controls().menuAutoLoad, form->controls().menuSaveSettings,
                                form->controls().menuKeyboardEditMode}) {
    item->click();
    EXPECT_TRUE(item->checked()) << item->name().toStdString();
    item->click();
    EXPECT_FALSE(item->checked()) << item->name().toStdString();
  }

  edit("a long line of text\r\nsecond", 5);
  // Word wrap must not touch the text: the CRLF text reads the same with wrap on and off, while
  // the editor's currentIndex goes from 0 to 1 and back to 0.
  form->controls().menuWordWrap->click();
  EXPECT_TRUE(form->controls().menuWordWrap->checked());
  EXPECT_TRUE(form->controls().Text1->WordWrap());
  EXPECT_EQ(form->controls().Text1->currentIndex(), 1);
  EXPECT_EQ(text(), "a long line of text\r\nsecond");
  form->controls().menuWordWrap->click();
  EXPECT_FALSE(form->controls().Text1->WordWrap());
  EXPECT_EQ(form->controls().Text1->currentIndex(), 0);
  EXPECT_EQ(text(), "a long line of text\r\nsecond");
}

TEST_F(OptionMenusTest, AutoFormatOptionsExcludeEachOther) {
  // The two auto format options exclude each other: checking the hard one clears the plain one,
  // and vice versa.
  form->controls().menuAutoFormat->click();
  form->controls().menuAutoFormatHard->click();
  EXPECT_TRUE(form->controls().menuAutoFormatHard->checked());
  EXPECT_FALSE(form->controls().menuAutoFormat->checked());
  form->controls().menuAutoFormat->click();
  EXPECT_TRUE(form->controls().menuAutoFormat->checked());
  EXPECT_FALSE(form->controls().menuAutoFormatHard->checked());
  // Clicking the checked option unchecks it, so the two can also both be off.
  form->controls().menuAutoFormat->click();
  EXPECT_FALSE(form->controls().menuAutoFormat->checked());
  EXPECT_FALSE(form->controls().menuAutoFormatHard->checked());
}

TEST_F(OptionMenusTest, EditMenuCleansTheEditorText) {
  edit("a end\r\n\r\nnext part", 0);
  form->controls().menuRemoveNewLine->click();
  // The plain command leaves this text, which holds a blank line, exactly as it was; the hard one
  // joins it with single blanks, so "a end\r\n\r\nnext part" becomes "a end next part".
  EXPECT_EQ(text(), "a end\r\n\r\nnext part");
  form->controls().menuRemoveNewLineHard->click();
  EXPECT_EQ(text(), "a end next part");

  // The table file sits in the program folder, and the menu item's tag names that file; its lines
  // have the form "find=replace".
  writeProgramFile("abbrev.tab", "Dr.=Doctor\r\n");
  auto& table =
      form->add<forms::MenuItem>("menuConversionsTableItem", 0, form->controls().menuSelectConversionsTable);
  table.setCaption("Abbrev");
  table.setTag("abbrev.tab");
  edit("dr. who", 0);
  form->controls().menuApplyConversionsTable->click();
  // "dr. who" matches the "Dr." entry despite the case, and becomes "Doctor who".
  EXPECT_EQ(text(), "Doctor who");
  edit("", 0);
  // On an empty editor the command leaves the text empty.
  form->controls().menuApplyConversionsTable->click();
  EXPECT_EQ(text(), "");

  form->controls().menuAutoApplyConversionsTable->click();
  EXPECT_TRUE(form->controls().menuAutoApplyConversionsTable->checked());
}

TEST(ProcessPriorityTest, SetsEveryThreadOfTheProcess) {
  // A child "sleep 30" gives a live process id whose priority can be set and then read back.
  QProcess child;
  child.start("sleep", {"30"});
  ASSERT_TRUE(child.waitForStarted());
  const auto pid = static_cast<int32_t>(child.processId());
  // A nonzero return means the class was applied; below-normal shows as a nice value of 10.
  EXPECT_NE(ProcessPriority::SetPriorityFromPID(pid, ProcessPriority::kBelowNormalPriorityClass), 0);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), 10);
  // An unknown priority class gives 0.
  EXPECT_EQ(ProcessPriority::SetPriorityFromPID(pid, 0x12345), 0);  // no such class
  child.kill();
  child.waitForFinished();
  // Once the child has been killed and reaped its id names no process, so setting a priority fails
  // with 0.
  EXPECT_EQ(ProcessPriority::SetPriorityFromPID(pid, ProcessPriority::kNormalPriorityClass), 0);  // gone
}

TEST_F(OptionMenusTest, IdlePriorityOptionLowersTheOwnProcess) {
  form->controls().menuRunWithIdlePriority->click();
  EXPECT_TRUE(form->controls().menuRunWithIdlePriority->checked());
  // The check reads the calling thread's own nice value, since the option is expected to reach
  // every thread of the process.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 10);
  form->controls().menuRunWithIdlePriority->click();
  EXPECT_FALSE(form->controls().menuRunWithIdlePriority->checked());
  // Raising it back needs the right to do so; where the system grants it the process is normal again.
  if (geteuid() == 0) {
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0);
  }
}

TEST_F(OptionMenusTest, FontListsSetTheEditorFont) {
  // List index 3 of "8|10|12|14|..." is "14", which the editor takes as its font size.
  form->controls().ComboFontSize->setListIndex(3);
  EXPECT_EQ(form->controls().ComboFontSize->text(), "14");
  EXPECT_EQ(form->controls().Text1->FontSize(), 14);
  form->controls().ComboFonts->addItem("DejaVu Sans");
  // The font just added is selected, and the editor takes its name.
  form->controls().ComboFonts->setListIndex(form->controls().ComboFonts->newIndex());
  EXPECT_EQ(form->controls().Text1->FontName(), "DejaVu Sans");
}

class LanguageMenuTest : public ShellTest {
 protected:
  // Adds a second language item (tag "Italiano.lng"), checks the first, and makes StartNewInstance
  // only count calls, so a restart spawns no process.
  void SetUp() override {
    ShellTest::SetUp();
    auto& italian =
        form->add<forms::MenuItem>("menuMultiLanguageFiles", 1, form->controls().menuLanguageSelection);
    italian.setCaption("Italiano");
    italian.setTag("Italiano.lng");
    form->find<forms::MenuItem>("menuMultiLanguageFiles", 0)->setChecked(true);
    form->StartNewInstance = [this] { ++restarts; };
  }
  forms::MenuItem* language(int index) {
    return form->find<forms::MenuItem>("menuMultiLanguageFiles", index);
  }
  int restarts = 0;
};

TEST_F(LanguageMenuTest, AnotherLanguageAsksForARestart) {
  forms::ScriptedDialogs dialogs;
  // Clicking the language that is already checked asks nothing.
  form->menuMultiLanguageFiles_Click(0);  // already checked: no question
  EXPECT_TRUE(dialogs.boxRequests.empty());

  // The answer is queued before the click that asks the question.
  dialogs.answerMessageBox(forms::kIdNo);
  form->menuMultiLanguageFiles_Click(1);
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt, "You need to restart for apply this changes. Restart now?");
  EXPECT_EQ(dialogs.boxRequests[0].title, "Ora-bel");
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbYesNo | forms::kMbIconQuestion);
  // Even after No the check mark moves to the chosen language, but LanguageChanged stays false and
  // nothing restarts.
  EXPECT_TRUE(language(1)->checked());
  EXPECT_FALSE(language(0)->checked());
  EXPECT_FALSE(form->LanguageChanged);
  EXPECT_EQ(restarts, 0);

  // After Yes, LanguageChanged is set, the form unloads and StartNewInstance runs once.
  dialogs.answerMessageBox(forms::kIdYes);
  form->menuMultiLanguageFiles_Click(0);
  EXPECT_TRUE(form->LanguageChanged);
  EXPECT_TRUE(form->isUnloaded());
  EXPECT_EQ(restarts, 1);
}

TEST_F(LanguageMenuTest, DuringStartUpOnlyTheCheckMarkMoves) {
  forms::ScriptedDialogs dialogs;
  // While the EventLock is held the click only moves the check mark and asks no question.
  EventLock startingUp(form->controlEvents());
  form->menuMultiLanguageFiles_Click(1);
  EXPECT_TRUE(language(1)->checked());
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

TEST_F(OptionMenusTest, LaunchersShowFindAndReplaceAndExitUnloads) {
  form->controls().menuFind->click();
  EXPECT_TRUE(form->FindWindow.isLoaded());
  form->controls().menuReplace->click();
  EXPECT_TRUE(form->ReplaceWindow.isLoaded());
  // Exit unloads the form.
  form->controls().menuExit->click();
  EXPECT_TRUE(form->isUnloaded());
}

}  // namespace
