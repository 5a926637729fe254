// The main window's controls and menu items of the companions: the talking character with what it
// asks of the window, and the handlers of the personality menu, the Explorer integration item and
// the two Help items.
#include "shell/form1.h"

void Form1::buildCompanionControls() {
  character_.buildControls();

  ListPersonalityFiles();

  CheckIA->onClick = [this] { CheckIA_Click(); };
  CheckSpeechLineOnPressEnter->onClick = [this] { CheckSpeechLineOnPressEnter_Click(); };
  CheckGetClipboard->onClick = [this] { CheckGetClipboard_Click(); };
  menuExplorerIntegration->onClick = [this] { menuExplorerIntegration_Click(); };
  menuAboutOrabel->onClick = [this] { menuAboutOrabel_Click(); };
  menuDonations->onClick = [this] { menuDonations_Click(); };
}

void Form1::idleCharacterTick() {
  character_.idleTick();
}

TalkingCharacter::LevelContext Form1::loudnessContext() const {
  TalkingCharacter::LevelContext context;
  context.quotedVoiceOn = menuCustomizeVoiceInQuotedText->checked();
  context.playActive = PlaySound.active();
  context.speechState = Speech->state();
  context.currentVolume = voices_.currentVolume();
  return context;
}
