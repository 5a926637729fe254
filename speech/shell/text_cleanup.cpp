// The text clean-up's commands: the line-break clean-up and the conversion tables (*.tab of the
// program folder, listed in the control array menuConversionsTableItem).
#include "shell/text_cleanup.h"
#include "documents/conversion_table.h"
#include "documents/line_break_cleanup.h"
#include "settings/kel_app_ex.h"
#include "settings/kel_path_manager.h"
#include "shell/form1.h"
#include "support/menu_choice.h"

// The lambdas capture this, so this object must outlive the menu items' callbacks. The table
// items' clicks are not hooked here.
void TextCleanup::wire() {
  window_.controls().menuRemoveNewLine->onClick = [this] { menuRemoveNewLine_Click(); };
  window_.controls().menuRemoveNewLineHard->onClick = [this] { menuRemoveNewLineHard_Click(); };
  window_.controls().menuAutoFormat->onClick = [this] { menuAutoFormat_Click(); };
  window_.controls().menuAutoFormatHard->onClick = [this] { menuAutoFormatHard_Click(); };
  window_.controls().menuApplyConversionsTable->onClick = [this] { menuApplyConversionsTable_Click(); };
  window_.controls().menuAutoApplyConversionsTable->onClick = [this] {
    menuAutoApplyConversionsTable_Click();
  };
}

// Leaves `text` untouched when no table is chosen or its file is missing.
void TextCleanup::ConvertByTable(QString& text) {
  const QString path = chosenConversionTable();
  if (!path.isEmpty()) ConversionTable::ApplyTableFile(text, path);
}

QString TextCleanup::chosenConversionTable() const {
  const std::vector<forms::Control*> items = window_.controlArray(QStringLiteral("menuConversionsTableItem"));
  // Item 0 keeps an empty caption when the program folder holds no table.
  if (items.empty() || items.front()->caption().isEmpty()) return {};
  forms::Control* chosen = items.front();
  for (forms::Control* item : items) {
    // Every item of this control array is taken to be a MenuItem.
    if (static_cast<forms::MenuItem*>(item)->checked()) {
      chosen = item;
      break;
    }
  }
  const QString path = KelAppEx::AppPathWithSlash() + chosen->tag();
  return KelPathManager().ExistFile(path) ? path : QString();
}

// Records the caption only when chooseMenuItem returns an item. A null result leaves the last
// choice as it was.
void TextCleanup::menuConversionsTableItem_Click(int index) {
  if (forms::MenuItem* chosen = chooseMenuItem(window_, QStringLiteral("menuConversionsTableItem"), index))
    conversionTableFile_ = chosen->caption();
}

// Reads the whole editor text, cleans it in place and writes all of it back. The Hard form below
// differs only in the flag.
void TextCleanup::menuRemoveNewLine_Click() {
  QString text = window_.controls().Text1->text();
  LineBreakCleanup::RemoveInappropriateReturns(text, LineBreakCleanup::Form::Normal);
  window_.controls().Text1->setText(text);
}

void TextCleanup::menuRemoveNewLineHard_Click() {
  QString text = window_.controls().Text1->text();
  LineBreakCleanup::RemoveInappropriateReturns(text, LineBreakCleanup::Form::Hard);
  window_.controls().Text1->setText(text);
}

// Checking one of the two auto-format items unchecks the other, so through these two handlers they
// are never both on. Unchecking leaves both off.
void TextCleanup::menuAutoFormat_Click() {
  if (window_.controls().menuAutoFormat->checked()) {
    window_.controls().menuAutoFormat->setChecked(false);
  } else {
    window_.controls().menuAutoFormat->setChecked(true);
    window_.controls().menuAutoFormatHard->setChecked(false);
  }
}

void TextCleanup::menuAutoFormatHard_Click() {
  if (window_.controls().menuAutoFormatHard->checked()) {
    window_.controls().menuAutoFormatHard->setChecked(false);
  } else {
    window_.controls().menuAutoFormatHard->setChecked(true);
    window_.controls().menuAutoFormat->setChecked(false);
  }
}

// An empty editor returns before the table is looked up and without calling setText.
void TextCleanup::menuApplyConversionsTable_Click() {
  if (window_.controls().Text1->Length() == 0) return;
  QString text = window_.controls().Text1->text();
  ConvertByTable(text);
  window_.controls().Text1->setText(text);
}

// Only flips the check mark. Whatever reads it decides when the table is applied.
void TextCleanup::menuAutoApplyConversionsTable_Click() {
  window_.controls().menuAutoApplyConversionsTable->setChecked(
      !window_.controls().menuAutoApplyConversionsTable->checked());
}
