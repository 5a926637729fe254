// The companions on the main window: the chat bot with its personality menu and the two Enter-key
// options, the clipboard reader, and the talking character. It is the controller's companions port
// and reaches the window only through its CompanionsView. All on the UI thread.
#pragma once

#include <QString>
#include <cstdint>

#include "chatbot/parlo.h"
#include "companions/character_panel.h"
#include "companions/companions_view.h"
#include "controller/controller_ports.h"

class Companions : public CompanionsPort {
 public:
  explicit Companions(CompanionsView& view) : view_(view), character_(view.companionsWindow(), view) {}
  Companions(const Companions&) = delete;
  Companions& operator=(const Companions&) = delete;

  // Builds the character and the personality menu (from the program folder) on the window, and
  // hooks the handlers below to the check boxes.
  void buildControls();

  // ---- The chat bot --------------------------------------------------------------------------
  // The personality chosen last answers; tests load their own into it.
  Parlo& chatBot() { return chatBot_; }
  const Parlo& chatBot() const { return chatBot_; }
  // The caption of the personality chosen last; "" before the first choice.
  const QString& personalityFile() const { return personalityFile_; }
  // Fills the personality menu from the *.ia files of the program folder.
  void ListPersonalityFiles();
  void menuAIItem_Click(int index);
  QString ChatBotAnswer(const QString& text);
  // The Enter-key options exclude each other.
  void CheckIA_Click();
  void CheckSpeechLineOnPressEnter_Click();
  void CheckGetClipboard_Click();

  // A voice was applied: the chat bot answers only in a voice of its gender and language, and a
  // shown character takes the voice's picture set (a voice without one, -1, is given the next).
  void voiceApplied(bool female, const QString& language, int16_t& pictureIndex);

  // ---- The talking character -----------------------------------------------------------------
  CharacterPanel& character() { return character_; }
  const CharacterPanel& character() const { return character_; }

  // CompanionsPort.
  bool clipboardReaderOn() const override;
  QString GetClipboardText() override;
  void idleCharacterTick() override;

 private:
  CompanionsView& view_;
  Parlo chatBot_;
  QString personalityFile_;
  CharacterPanel character_;
};
