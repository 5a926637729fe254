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

// A voice was applied: the chat bot answers only in a voice of its gender and language, and a
// shown character takes the voice's picture set (a voice without one is given the next set).
void Form1::voiceApplied(VoiceInfo& voice) {
  const bool female = isFemale(voice);
  const QString gender = female ? QStringLiteral("FEMALE") : QStringLiteral("MALE");
  const QString& languages = Parlo1.LinguaCode();
  CheckIA->setEnabled(Parlo1.IsReady() && Parlo1.Gender() == gender && !languages.isEmpty() &&
                      languages.contains(voice.Language));
  if (!character_.face().shown()) return;
  if (voice.PictureIndex == -1) {
    voice.PictureIndex = character_.face().nextPictureSet(female);
  } else {
    character_.face().usePictureSet(female, uint8_t(voice.PictureIndex));
  }
  character_.PaintCharacterFace(female, TalkingCharacter::Picture::Idle);
}
