// The main window's side of the speech controller's tick: the clipboard reader's switch, the
// script's sounds and the speech timer, as the controller's ports.
// UI thread only.
#include "shell/form1.h"

void Form1::TimerSpeech_Timer() {
  Speech->tick();
}

bool Form1::playSoundActive() const {
  return PlaySound.active();
}

// The script's PLAY sound has ended, or speaking was stopped.
void Form1::EndPlaySound() {
  PlaySound.end();
}

bool Form1::playOverSoundActive() const {
  return PlayOverSound.active();
}
