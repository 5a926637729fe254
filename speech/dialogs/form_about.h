// The About window: the program's name and version, the author's credit, and two links that write
// to the author or open the author's web page. The links open the configured addresses; their
// captions only show them (a language file may translate a caption).
#pragma once

#include <forms/form.h>

class FormAbout : public forms::Form {
 public:
  FormAbout();

  forms::CommandButton& Command1;
  forms::PictureBox& Image1;
  forms::Label& Label3;
  forms::Label& LabelWeb3;
  forms::Label& Label2;
  forms::Label& Label6;
  forms::Label& LabelEMail;
  forms::Label& Label1;

  // Mouse buttons as MouseDown reports them: 1 left, 2 right, 4 middle.
  void LabelEMail_MouseDown(int Button);
  void LabelWeb3_MouseDown(int Button);

 protected:
  void Form_Load() override;

 private:
  void Command1_Click();
};
