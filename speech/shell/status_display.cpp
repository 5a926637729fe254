#include "shell/status_display.h"

#include "multi_lang.h"
#include "shell/form1.h"

void StatusDisplay::showDisplayState(DisplayStateId state) {
  if (shown_ == state) return;
  shown_ = state;
  const DisplayStateLook& look = lookOf(state);

  window_.setVisible(look.windowVisible);
  window_.StatusBar[1]->setCaption(QString::fromLatin1(look.statusText));
  if (look.unlocksEditor) {
    window_.Text1->setLocked(false);
  } else if (window_.Speech->highlightWords() && window_.CheckTracking->value() == 1) {
    window_.Text1->setLocked(true);
  }
  // The older engine gives no word positions, and quoted-text tags would shift them.
  window_.CheckTracking->setEnabled(
      !(window_.voices().usesSapi4() || window_.menuCustomizeVoiceInQuotedText->checked()));
  window_.CommandPauseResume->setCaption(
      MultiLang::TranslateText(QString::fromLatin1(look.pauseResumeCaption)));
  window_.ImagePuntoSpento->setVisible(look.lamp == StatusLamp::Off);
  window_.ImagePuntoVerde->setVisible(look.lamp == StatusLamp::Green);
  window_.ImagePuntoRosso->setVisible(look.lamp == StatusLamp::Red);
  window_.SpeakButton->setCaption(MultiLang::TranslateText(QString::fromLatin1(look.speakCaption)));
}
