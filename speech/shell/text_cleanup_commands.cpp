// The main window's text clean-up: the line-break clean-up and the conversion tables (*.tab of the
// program folder, listed in the control array menuConversionsTableItem).
#include "kel_app_ex.h"
#include "kel_path_manager.h"
#include "shell/conversion_table.h"
#include "shell/form1.h"
#include "shell/line_break_cleanup.h"

void Form1::RemoveInappropriateReturns(QString& text, int16_t hard) {
  LineBreakCleanup::RemoveInappropriateReturns(text, hard);
}

void Form1::ConvertByTable(QString& text) {
  const std::vector<forms::Control*> items = controlArray(QStringLiteral("menuConversionsTableItem"));
  // Item 0 keeps an empty caption when the program folder holds no table.
  if (items.empty() || items.front()->caption().isEmpty()) return;
  forms::Control* chosen = items.front();
  for (forms::Control* item : items) {
    if (static_cast<forms::MenuItem*>(item)->checked()) {
      chosen = item;
      break;
    }
  }
  const QString path = KelAppEx::AppPathWithSlash() + chosen->tag();
  if (!KelPathManager().ExistFile(path)) return;
  ConversionTable::ApplyTableFile(text, path);
}

void Form1::menuConversionsTableItem_Click(int index) {
  auto* clicked = find<forms::MenuItem>(QStringLiteral("menuConversionsTableItem"), index);
  if (!clicked || clicked->checked()) return;
  for (forms::Control* item : controlArray(QStringLiteral("menuConversionsTableItem")))
    static_cast<forms::MenuItem*>(item)->setChecked(false);
  clicked->setChecked(true);
  ConversionTableFile = clicked->caption();
}
