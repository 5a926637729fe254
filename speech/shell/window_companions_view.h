// The main window as the companions see it (CompanionsView): its check boxes and personality menu,
// the voice chosen now, the controller's clipboard memory, and what a loudness notice is weighed
// against.
#pragma once

#include "companions/companions_view.h"

class Form1;

class WindowCompanionsView : public CompanionsView {
 public:
  explicit WindowCompanionsView(Form1& window) : window_(window) {}

  forms::Form& companionsWindow() override;
  forms::MenuItem& personalityMenu() override;
  forms::CheckBox& chatBotBox() override;
  forms::CheckBox& speakLineOnEnterBox() override;
  forms::CheckBox& clipboardReaderBox() override;
  bool chosenVoice(QString& gender, QString& language) const override;
  void forgetClipboardText() override;
  bool characterFemale() const override;
  TalkingCharacter::LevelContext loudnessContext() const override;

 private:
  Form1& window_;
};
