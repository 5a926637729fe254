// The text clean-up of the Edit and Options menus: the line-break clean-up of the editor's text,
// and the conversion tables (*.tab of the program folder, listed by start-up in the control array
// menuConversionsTableItem) with the one chosen. UI thread only.
#pragma once

#include <QString>

class Form1;

class TextCleanup {
 public:
  explicit TextCleanup(Form1& window) : window_(window) {}
  TextCleanup(const TextCleanup&) = delete;
  TextCleanup& operator=(const TextCleanup&) = delete;

  // Hooks the commands below to their menu items.
  void wire();

  // Applies the conversion table chosen in menuConversionsTableItem to `text` in place.
  void ConvertByTable(QString& text);
  // The path of that table; "" when there is none.
  QString chosenConversionTable() const;
  void menuConversionsTableItem_Click(int index);
  // The caption of the table chosen last; "" before the first choice.
  const QString& conversionTableFile() const { return conversionTableFile_; }

  void menuRemoveNewLine_Click();
  void menuRemoveNewLineHard_Click();
  void menuAutoFormat_Click();
  void menuAutoFormatHard_Click();
  void menuApplyConversionsTable_Click();
  void menuAutoApplyConversionsTable_Click();

 private:
  Form1& window_;
  QString conversionTableFile_;
};
