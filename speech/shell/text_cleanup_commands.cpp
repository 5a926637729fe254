// The main window's text clean-up: the line-break clean-up and the conversion tables (*.tab of the
// program folder, listed in the control array menuConversionsTableItem).
#include "conversion_table.h"
#include "kel_app_ex.h"
#include "kel_path_manager.h"
#include "line_break_cleanup.h"
#include "shell/form1.h"

// Forwards to LineBreakCleanup unchanged.
void Form1::RemoveInappropriateReturns(QString& text, LineBreakCleanup::Form form) {
  LineBreakCleanup::RemoveInappropriateReturns(text, form);
}

void Form1::ConvertByTable(QString& text) {
  const QString path = chosenConversionTable();
  if (!path.isEmpty()) ConversionTable::ApplyTableFile(text, path);
}

// Same choice as TextCleanup: the first checked item, or item 0 when none is. The path comes from
// the item's tag and is "" when that file is missing or no table was found.
QString Form1::chosenConversionTable() const {
  const std::vector<forms::Control*> items = controlArray(QStringLiteral("menuConversionsTableItem"));
  // Item 0 keeps an empty caption when the program folder holds no table.
  if (items.empty() || items.front()->caption().isEmpty()) return {};
  forms::Control* chosen = items.front();
  for (forms::Control* item : items) {
    if (static_cast<forms::MenuItem*>(item)->checked()) {
      chosen = item;
      break;
    }
  }
  const QString path = KelAppEx::AppPathWithSlash() + chosen->tag();
  return KelPathManager().ExistFile(path) ? path : QString();
}

// A click on a missing index or on the already checked item changes nothing, so a choice cannot be
// cleared by clicking it again. Otherwise every item is unchecked before the clicked one is
// checked, leaving exactly one checked. ConversionTableFile keeps the caption, while the path uses
// the tag.
void Form1::menuConversionsTableItem_Click(int index) {
  auto* clicked = find<forms::MenuItem>(QStringLiteral("menuConversionsTableItem"), index);
  if (!clicked || clicked->checked()) return;
  for (forms::Control* item : controlArray(QStringLiteral("menuConversionsTableItem")))
    static_cast<forms::MenuItem*>(item)->setChecked(false);
  clicked->setChecked(true);
  ConversionTableFile = clicked->caption();
}

void Form1::menuRemoveNewLine_Click() {
  QString text = Text1->text();
  RemoveInappropriateReturns(text, LineBreakCleanup::Form::Normal);
  Text1->setText(text);
}

void Form1::menuRemoveNewLineHard_Click() {
  QString text = Text1->text();
  RemoveInappropriateReturns(text, LineBreakCleanup::Form::Hard);
  Text1->setText(text);
}

// Turning this on clears the Hard item, so the two stay exclusive. Turning it off leaves both off.
void Form1::menuAutoFormat_Click() {
  if (menuAutoFormat->checked()) {
    menuAutoFormat->setChecked(false);
  } else {
    menuAutoFormat->setChecked(true);
    menuAutoFormatHard->setChecked(false);
  }
}

void Form1::menuAutoFormatHard_Click() {
  if (menuAutoFormatHard->checked()) {
    menuAutoFormatHard->setChecked(false);
  } else {
    menuAutoFormatHard->setChecked(true);
    menuAutoFormat->setChecked(false);
  }
}

// Skips reading and rewriting an empty editor.
void Form1::menuApplyConversionsTable_Click() {
  if (Text1->Length() == 0) return;
  QString text = Text1->text();
  ConvertByTable(text);
  Text1->setText(text);
}

void Form1::menuAutoApplyConversionsTable_Click() {
  menuAutoApplyConversionsTable->setChecked(!menuAutoApplyConversionsTable->checked());
}
