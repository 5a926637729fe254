/*
 * Applies the look that lookOf gives a display state: window visibility, status text, editor lock,
 * the tracking switch, the translated captions and one of three lamp images. shown_ holds the last
 * state, so asking for that state again draws nothing.
 */
#include "shell/status_display.h"

#include "shell/form1.h"
#include "support/multi_lang.h"

void StatusDisplay::showDisplayState(DisplayStateId state) {
  // shown_ starts as Ready, so a first Ready request changes nothing on screen.
  if (shown_ == state) return;
  shown_ = state;
  const DisplayStateLook& look = lookOf(state);

  window_.setVisible(look.windowVisible);
  window_.controls().StatusBar[1]->setCaption(QString::fromLatin1(look.statusText));
  // Without unlocksEditor, the editor is locked only while word highlighting and tracking are both
  // on; otherwise its lock is left as it was.
  if (look.unlocksEditor) {
    window_.controls().Text1->setLocked(false);
  } else if (window_.Speech->highlightWords() && window_.controls().CheckTracking->value() == 1) {
    window_.controls().Text1->setLocked(true);
  }
  // The older engine gives no word positions, and quoted-text tags would shift them.
  window_.controls().CheckTracking->setEnabled(
      !(window_.voices().usesSapi4() || window_.controls().menuCustomizeVoiceInQuotedText->checked()));
  window_.controls().CommandPauseResume->setCaption(
      MultiLang::TranslateText(QString::fromLatin1(look.pauseResumeCaption)));
  window_.controls().ImagePuntoSpento->setVisible(look.lamp == StatusLamp::Off);
  window_.controls().ImagePuntoVerde->setVisible(look.lamp == StatusLamp::Green);
  window_.controls().ImagePuntoRosso->setVisible(look.lamp == StatusLamp::Red);
  window_.controls().SpeakButton->setCaption(
      MultiLang::TranslateText(QString::fromLatin1(look.speakCaption)));
}
