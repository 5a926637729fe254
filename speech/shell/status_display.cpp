// Shows the controller's state: status word, lamp, button captions, editor lock, whether tracking
// can be switched, and the main window's visibility. Each procedure acts only on a change.
#include "multi_lang.h"
#include "shell/form1.h"

void Form1::ShowReadyState() {
  showDisplayState(DisplayStateId::Ready);
}
void Form1::ShowSavingState() {
  showDisplayState(DisplayStateId::Saving);
}
void Form1::ShowPausedState() {
  showDisplayState(DisplayStateId::Paused);
}
void Form1::ShowSpeakingState() {
  showDisplayState(DisplayStateId::Speaking);
}
void Form1::ShowRecognizingState() {
  showDisplayState(DisplayStateId::Recognizing);
}

void Form1::showDisplayState(DisplayStateId state) {
  if (displayState_ == state) return;
  displayState_ = state;
  const DisplayStateLook& look = lookOf(state);

  setVisible(look.windowVisible);
  StatusBar[1]->setCaption(QString::fromLatin1(look.statusText));
  if (look.unlocksEditor) {
    Text1->setLocked(false);
  } else if (Speech->highlightWords() && CheckTracking->value() == 1) {
    Text1->setLocked(true);
  }
  // The older engine gives no word positions, and quoted-text tags would shift them.
  CheckTracking->setEnabled(!(SpeechEngine == kEngineSapi4 || menuCustomizeVoiceInQuotedText->checked()));
  CommandPauseResume->setCaption(MultiLang::TranslateText(QString::fromLatin1(look.pauseResumeCaption)));
  ImagePuntoSpento->setVisible(look.lamp == StatusLamp::Off);
  ImagePuntoVerde->setVisible(look.lamp == StatusLamp::Green);
  ImagePuntoRosso->setVisible(look.lamp == StatusLamp::Red);
  SpeakButton->setCaption(MultiLang::TranslateText(QString::fromLatin1(look.speakCaption)));
}
