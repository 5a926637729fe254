// The main window as the companions see it: each control or value reached on the window.
#include "shell/window_companions_view.h"

#include "shell/form1.h"

forms::Form& WindowCompanionsView::companionsWindow() {
  return window_;
}

forms::MenuItem& WindowCompanionsView::personalityMenu() {
  return *window_.controls().menuSelectAI;
}

forms::CheckBox& WindowCompanionsView::chatBotBox() {
  return *window_.controls().CheckIA;
}

forms::CheckBox& WindowCompanionsView::speakLineOnEnterBox() {
  return *window_.controls().CheckSpeechLineOnPressEnter;
}

forms::CheckBox& WindowCompanionsView::clipboardReaderBox() {
  return *window_.controls().CheckGetClipboard;
}

// Fills `gender` and `language` only when a voice is selected; otherwise it leaves both untouched
// and returns false.
bool WindowCompanionsView::chosenVoice(QString& gender, QString& language) const {
  const VoiceInfo* voice = window_.voices().selectedVoiceInfo();
  if (!voice) return false;
  gender = voice->Gender;
  language = voice->Language;
  return true;
}

void WindowCompanionsView::forgetClipboardText() {
  window_.Speech->forgetClipboardText();
}

// False when no voice is selected.
bool WindowCompanionsView::characterFemale() const {
  const VoiceInfo* voice = window_.voices().selectedVoiceInfo();
  return voice && isFemale(*voice);
}

// A snapshot taken at the call, which does not follow later changes. It needs the quoted-text menu
// item and the controller to exist, since both are dereferenced.
TalkingCharacter::LevelContext WindowCompanionsView::loudnessContext() const {
  TalkingCharacter::LevelContext context;
  context.quotedVoiceOn = window_.controls().menuCustomizeVoiceInQuotedText->checked();
  context.playActive = window_.scriptActions().playSoundActive();
  context.speechState = window_.Speech->state();
  context.currentVolume = window_.voices().currentVolume();
  return context;
}
