// The shell's own options (check marks and the font lists) and the launchers of the Edit, Options
// and File menus: Find, Replace, the interface language with its restart, and Exit.
#include <core/program_folder.h>
#include <forms/dialogs.h>
#include <unistd.h>

#include "dialogs/form_find.h"
#include "dialogs/form_replace.h"
#include "editor/search_target.h"
#include "shell/form1.h"
#include "shell/process_priority.h"
#include "support/menu_choice.h"
#include "support/multi_lang.h"
#include "support/outside_programs.h"
#include "support/owned_dialog.h"

using MultiLang::TranslateText;

namespace {

// Flips the check mark and nothing else. The items toggled this way only store a choice.
void toggle(forms::MenuItem* item) {
  item->setChecked(!item->checked());
}

}  // namespace

void Form1::menuAutoLoad_Click() {
  toggle(controls().menuAutoLoad);
}

void Form1::menuSaveSettings_Click() {
  toggle(controls().menuSaveSettings);
}

void Form1::menuKeyboardEditMode_Click() {
  toggle(controls().menuKeyboardEditMode);
}

void Form1::menuWordWrap_Click() {
  toggle(controls().menuWordWrap);
  // Reads the mark after the toggle, so the editor's wrapping follows the new state.
  controls().Text1->setWordWrap(controls().menuWordWrap->checked());
}

// The mark before the click gives the current state. A checked item goes back to the normal class;
// an unchecked one goes to the below-normal class (nice 10). The result is not checked, so the
// mark follows the click even when the system refuses the change.
void Form1::menuRunWithIdlePriority_Click() {
  const int32_t self = static_cast<int32_t>(getpid());
  if (controls().menuRunWithIdlePriority->checked()) {
    SetPriorityFromPID(self, ProcessPriority::kNormalPriorityClass);
    controls().menuRunWithIdlePriority->setChecked(false);
  } else {
    controls().menuRunWithIdlePriority->setChecked(true);
    SetPriorityFromPID(self, ProcessPriority::kBelowNormalPriorityClass);
  }
}

// The class is one of the ProcessPriority constants, passed on unchanged as unsigned.
int32_t Form1::SetPriorityFromPID(int32_t In_ProcessId, int32_t In_Priority) {
  return ProcessPriority::SetPriorityFromPID(In_ProcessId, static_cast<uint32_t>(In_Priority));
}

void Form1::ComboFonts_Click() {
  controls().Text1->setFontName(controls().ComboFonts->text());
}

void Form1::ComboFontSize_Click() {
  // Text that is not a number converts to 0.
  controls().Text1->setFontSize(controls().ComboFontSize->text().toInt());
}

// Points the search at Text1 before the dialog shows, so Find acts on the editor.
void Form1::menuFind_Click() {
  setSearchEditor(controls().Text1);
  OwnedDialog::Show(FindWindow.get(), this);
}

void Form1::menuReplace_Click() {
  setSearchEditor(controls().Text1);
  OwnedDialog::Show(ReplaceWindow.get(), this);
}

// The result is dropped here; the language handler below checks it.
void Form1::menuExit_Click() {
  unload();
}

void Form1::menuMultiLanguageFiles_Click(int Index) {
  // Returns without asking when chooseMenuItem returns false or control events are locked.
  if (!chooseMenuItem(*this, QStringLiteral("menuMultiLanguageFiles"), Index) || controlEvents_.locked())
    return;

  const int answer =
      forms::msgBox(TranslateText(QStringLiteral("You need to restart for apply this changes. Restart now?")),
                    forms::kMbYesNo | forms::kMbIconQuestion, QStringLiteral("Ora-bel"));
  if (answer != forms::kIdYes) return;
  LanguageChanged = true;
  // If the window does not close, no second instance is started.
  if (!unload()) return;
  StartNewInstance();
}

void Form1::startNewInstanceNow() {
  // The new instance reads the chosen language from the settings just written; it gets none of
  // this instance's arguments.
  KelStartProgram::StartProgram(QString::fromStdString(core::programExecutable().string()), {}, false, true,
                                KelStartProgram::Priority::Normal);
}
