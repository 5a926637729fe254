// The talking character on the main window: painting a picture, the loudness notices of both
// engines, the tick's idle faces, and the Show Character check box.
#include <QPixmap>

#include "controller/character_art.h"
#include "controller/talking_character.h"
#include "shell/form1.h"

const VoiceInfo* Form1::selectedVoiceInfo() const {
  if (SelectedVoice < 0 || static_cast<size_t>(SelectedVoice) >= Voices.size()) return nullptr;
  return &Voices[static_cast<size_t>(SelectedVoice)];
}

void Form1::PaintCharacter(const QPixmap& source) {
  PictureCharacter->setPicture(source);
  PictureCharacter->widget()->repaint();
}

void Form1::PaintCharacterFace(bool female, CharacterFace face) {
  const int set = female ? Speech->character().FemalePictureSet : Speech->character().MalePictureSet;
  PaintCharacter(CharacterArt::PictureOf(
      female, set,
      face == CharacterFace::Blink ? TalkingCharacter::Picture::Blink : TalkingCharacter::Picture::Idle));
}

void Form1::Voice_AudioLevel(int32_t audioLevel) {
  TalkingCharacter::LevelContext context;
  context.enabled = Speech->character().CharacterEnabled == 1;
  context.quotedVoiceOn = menuCustomizeVoiceInQuotedText->checked();
  context.playActive = PlaySound.active();
  context.speechState = Speech->state();
  context.currentVolume = CurrentVolume;
  context.female = selectedVoiceIsFemale();
  if (TalkingCharacter::OnLevel(context, audioLevel, Speech->character().CharacterPose) < 0) return;
  TalkingCharacter::Picture picture;
  bool female = false;
  if (!TalkingCharacter::PictureOfPose(Speech->character().CharacterPose, picture, female)) return;
  PaintCharacter(CharacterArt::PictureOf(
      female, female ? Speech->character().FemalePictureSet : Speech->character().MalePictureSet, picture));
}

void Form1::DSS_Visual(int32_t mouthHeight) {
  Voice_AudioLevel(TalkingCharacter::LevelFromMouthHeight(mouthHeight));
}

void Form1::CheckShowCharacter_Click() {
  if (CheckShowCharacter->value() != 0) {
    Speech->character().CharacterEnabled = 1;
    return;
  }
  Speech->character().CharacterEnabled = 0;
  Speech->character().CharacterPose = TalkingCharacter::kPoseNone;
  PictureCharacter->setPicture(QPixmap());
}
