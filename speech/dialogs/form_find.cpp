/*
 * The Find window searches the main window's editor. Each Find Next gets the editor from
 * searchEditor and passes the box's text and the case option to TextSearch::FindNext. Form_Load
 * translates the window, lays out the label and box row beside the two buttons, sets the button
 * state and shows the window centred.
 */
#include "dialogs/form_find.h"

#include "dialogs/search_window.h"
#include "editor/search_target.h"
#include "editor/text_control.h"
#include "editor/text_search.h"
#include "support/multi_lang.h"

FormFind::FormFind()
    : Form("FormFind"),
      Label1(add<forms::Label>("Label1")),
      TextFind(add<forms::TextBox>("TextFind")),
      CheckMatchCase(add<forms::CheckBox>("CheckMatchCase")),
      CommandFind(add<forms::CommandButton>("CommandFind")),
      CommandCancel(add<forms::CommandButton>("CommandCancel")) {
  setCaption("Find");
  SearchWindow::applyStyle(*this);
  resize(400, 110);
  Label1.setCaption("Fi&nd what:");
  Label1.setGeometry({120, 180, 1200, 300});
  TextFind.setGeometry({1350, 150, 2850, 330});
  CheckMatchCase.setCaption("Match &case");
  CheckMatchCase.setGeometry({120, 900, 2500, 330});
  CommandFind.setCaption("&Find Next");
  CommandFind.setDefault(true);
  CommandFind.setGeometry({4500, 135, 1350, 375});
  CommandCancel.setCaption("Cancel");
  CommandCancel.setCancel(true);
  CommandCancel.setGeometry({4500, 600, 1350, 375});

  TextFind.onChange = [this] { TextFind_Change(); };
  CommandFind.onClick = [this] { CommandFind_Click(); };
  CommandCancel.onClick = [this] { CommandCancel_Click(); };
}

void FormFind::Form_Load() {
  MultiLang::TranslateForm(*this);
  SearchWindow::layOut(*this, {{&Label1, &TextFind}}, {&CommandFind, &CommandCancel});
  // Called once here so Find Next starts disabled while the box is empty.
  TextFind_Change();
  SearchWindow::showCentred(*this);
}

void FormFind::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  SearchWindow::takeKeyboard(*this, TextFind);
}

void FormFind::TextFind_Change() {
  // Fires on each change of the box, so Find Next is enabled exactly while there is text to search
  // for.
  CommandFind.setEnabled(!TextFind.text().isEmpty());
}

void FormFind::CommandFind_Click() {
  // Does nothing when searchEditor returns null.
  if (Text* editor = searchEditor())
    TextSearch::FindNext(*editor, TextFind.text(), CheckMatchCase.value() == 1, 30);
}

void FormFind::CommandCancel_Click() {
  SearchWindow::hideToEditor(*this);
}
