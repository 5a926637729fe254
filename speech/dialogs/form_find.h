// The Find window: a modeless search box over the main window's editor (see search_target.h).
#pragma once

#include <forms/form.h>

class FormFind : public forms::Form {
 public:
  FormFind();

  // Find Next; also what F3 in the editor calls.
  void CommandFind_Click();

  forms::Label& Label1;
  forms::TextBox& TextFind;
  forms::CheckBox& CheckMatchCase;
  forms::CommandButton& CommandFind;
  forms::CommandButton& CommandCancel;

 protected:
  void Form_Load() override;
  // Each showing gives the keyboard to the search box.
  void showEvent(QShowEvent* event) override;

 private:
  void TextFind_Change();
  void CommandCancel_Click();
};
