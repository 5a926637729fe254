/*
 * The Replace window runs find, replace and replace-all on the main window's editor through
 * TextSearch, getting the editor from searchEditor for each action and doing nothing when there is
 * none. It gets its look, layout, centring and keyboard handling from SearchWindow, the same
 * helper the Find window uses, but with two label and box rows instead of one.
 */
#include "dialogs/form_replace.h"

#include "dialogs/search_window.h"
#include "editor/search_target.h"
#include "editor/text_control.h"
#include "editor/text_search.h"
#include "support/multi_lang.h"

FormReplace::FormReplace()
    : Form("FormReplace"),
      Label1(add<forms::Label>("Label1")),
      TextFind(add<forms::TextBox>("TextFind")),
      Label2(add<forms::Label>("Label2")),
      TextReplace(add<forms::TextBox>("TextReplace", -1, true)),
      CheckMatchCase(add<forms::CheckBox>("CheckMatchCase")),
      CommandFind(add<forms::CommandButton>("CommandFind")),
      CommandReplace(add<forms::CommandButton>("CommandReplace")),
      CommandReplaceAll(add<forms::CommandButton>("CommandReplaceAll")),
      CommandCancel(add<forms::CommandButton>("CommandCancel")) {
  setCaption("Replace");
  SearchWindow::applyStyle(*this);
  resize(420, 170);
  Label1.setCaption("Fi&nd what:");
  Label1.setGeometry({120, 180, 1300, 300});
  TextFind.setGeometry({1450, 150, 2850, 330});
  Label2.setCaption("Re&place with:");
  Label2.setGeometry({120, 660, 1300, 300});
  TextReplace.setGeometry({1450, 630, 2850, 900});
  CheckMatchCase.setCaption("Match &case");
  CheckMatchCase.setGeometry({120, 1800, 2500, 330});
  CommandFind.setCaption("&Find Next");
  CommandFind.setGeometry({4650, 135, 1500, 375});
  CommandReplace.setCaption("&Replace");
  CommandReplace.setGeometry({4650, 600, 1500, 375});
  CommandReplaceAll.setCaption("Replace &All");
  CommandReplaceAll.setGeometry({4650, 1065, 1500, 375});
  CommandCancel.setCaption("Cancel");
  CommandCancel.setCancel(true);
  CommandCancel.setGeometry({4650, 1530, 1500, 375});

  TextFind.onChange = [this] { TextFind_Change(); };
  CommandFind.onClick = [this] { CommandFind_Click(); };
  CommandReplace.onClick = [this] { CommandReplace_Click(); };
  CommandReplaceAll.onClick = [this] { CommandReplaceAll_Click(); };
  CommandCancel.onClick = [this] { CommandCancel_Click(); };
}

void FormReplace::Form_Load() {
  // Find Next starts disabled while the find box is empty.
  TextFind_Change();
  MultiLang::TranslateForm(*this);
  SearchWindow::layOut(*this, {{&Label1, &TextFind}, {&Label2, &TextReplace}},
                       {&CommandFind, &CommandReplace, &CommandReplaceAll, &CommandCancel});
  SearchWindow::showCentred(*this);
}

void FormReplace::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  SearchWindow::takeKeyboard(*this, TextFind);
}

void FormReplace::TextFind_Change() {
  CommandFind.setEnabled(!TextFind.text().isEmpty());
}

void FormReplace::CommandFind_Click() {
  Find();
}

// True only when an editor exists and FindNext returns true; CommandFind_Click discards the
// result.
bool FormReplace::Find() {
  Text* editor = searchEditor();
  return editor && TextSearch::FindNext(*editor, TextFind.text(), CheckMatchCase.value() == 1, 20);
}

// Replace and Replace All stay enabled even when the find box is empty; TextFind_Change governs
// only Find Next.
void FormReplace::CommandReplace_Click() {
  if (Text* editor = searchEditor())
    TextSearch::ReplaceNext(*editor, TextFind.text(), TextReplace.text(), CheckMatchCase.value() == 1);
}

// The whole replacement pass is left to TextSearch::ReplaceAll, called once with the same text and
// case option as Replace.
void FormReplace::CommandReplaceAll_Click() {
  if (Text* editor = searchEditor())
    TextSearch::ReplaceAll(*editor, TextFind.text(), TextReplace.text(), CheckMatchCase.value() == 1);
}

void FormReplace::CommandCancel_Click() {
  SearchWindow::hideToEditor(*this);
}
