// What the companions need of the window around them: the window their menu items are made on, the
// check boxes of the chat bot, the Enter key and the clipboard reader, the voice chosen now, and
// the controller's memory of the clipboard. As the character's host it also tells whether the voice
// is female and what a loudness notice is weighed against. The main window's WindowCompanionsView
// implements it; all on the UI thread.
#pragma once

#include <QString>

#include "companions/character_panel.h"

namespace forms {
class Form;
class CheckBox;
class MenuItem;
}  // namespace forms

class CompanionsView : public CharacterHost {
 public:
  // The window the character and the personality items are built on.
  virtual forms::Form& companionsWindow() = 0;
  // The Options menu item the personality items go under.
  virtual forms::MenuItem& personalityMenu() = 0;
  virtual forms::CheckBox& chatBotBox() = 0;           // the chat bot answers the line of Enter
  virtual forms::CheckBox& speakLineOnEnterBox() = 0;  // Enter speaks its line
  virtual forms::CheckBox& clipboardReaderBox() = 0;   // text copied to the clipboard is spoken
  // The voice chosen now: its gender as the voice table writes it and its language code; false
  // when there is none.
  virtual bool chosenVoice(QString& gender, QString& language) const = 0;
  // The controller forgets the clipboard text it read last, so that the same text is read again.
  virtual void forgetClipboardText() = 0;
};
