// The Replace window: Find Next, Replace and Replace All over the main window's editor.
#pragma once

#include <forms/form.h>

class FormReplace : public forms::Form {
 public:
  FormReplace();

  void CommandFind_Click();
  // Find Next; true when an occurrence was found and selected.
  bool Find();

  forms::Label& Label1;
  forms::TextBox& TextFind;
  forms::Label& Label2;
  forms::TextBox& TextReplace;
  forms::CheckBox& CheckMatchCase;
  forms::CommandButton& CommandFind;
  forms::CommandButton& CommandReplace;
  forms::CommandButton& CommandReplaceAll;
  forms::CommandButton& CommandCancel;

 protected:
  void Form_Load() override;
  // Each showing gives the keyboard to the search box.
  void showEvent(QShowEvent* event) override;

 private:
  void TextFind_Change();
  void CommandReplace_Click();
  void CommandReplaceAll_Click();
  void CommandCancel_Click();
};
