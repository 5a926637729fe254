// The talking character on the main window: painting a picture, the loudness notices of both
// engines, the tick's idle faces, and the Show Character check box.
#include <core/random.h>

#include <QPixmap>

#include "controller/character_art.h"
#include "controller/talking_character.h"
#include "shell/form1.h"

// Returns null when SelectedVoice is negative or not below Voices.size(), so both -1 and a stale
// index past the end give null; otherwise it returns the address of that entry.
const VoiceInfo* Form1::selectedVoiceInfo() const {
  if (SelectedVoice < 0 || static_cast<size_t>(SelectedVoice) >= Voices.size()) return nullptr;
  return &Voices[static_cast<size_t>(SelectedVoice)];
}

void Form1::PaintCharacter(const QPixmap& source) {
  PictureCharacter->setPicture(source);
  // repaint() draws the new picture at once rather than on a later event-loop turn.
  PictureCharacter->widget()->repaint();
}

void Form1::PaintCharacterFace(bool female, TalkingCharacter::Picture picture) {
  PaintCharacter(CharacterArt::PictureOf(female, character_.pictureSet(female), picture));
}

void Form1::idleCharacterTick() {
  const bool female = selectedVoiceIsFemale();
  // One idle tick may yield no picture or several, and each is painted in turn; core::random() is
  // the source of chance passed to the character.
  for (TalkingCharacter::Picture picture : character_.idleTick(female, core::random()))
    PaintCharacterFace(female, picture);
}

void Form1::Voice_AudioLevel(int32_t audioLevel) {
  TalkingCharacter::LevelContext context;
  context.quotedVoiceOn = menuCustomizeVoiceInQuotedText->checked();
  context.playActive = PlaySound.active();
  context.speechState = Speech->state();
  context.currentVolume = CurrentVolume;
  context.female = selectedVoiceIsFemale();
  // A negative result from hearLevel means this level changes nothing on screen.
  if (character_.hearLevel(context, audioLevel) < 0) return;
  TalkingCharacter::Picture picture;
  bool female = false;
  // The painted face takes its gender from the character's pose, not from the selected voice, and
  // a pose with no picture paints nothing.
  if (!TalkingCharacter::PictureOfPose(character_.pose(), picture, female)) return;
  PaintCharacterFace(female, picture);
}

void Form1::DSS_Visual(int32_t mouthHeight) {
  // The mouth height is converted to an audio level, so both engines share one painting path.
  Voice_AudioLevel(TalkingCharacter::LevelFromMouthHeight(mouthHeight));
}

void Form1::CheckShowCharacter_Click() {
  if (CheckShowCharacter->value() != 0) {
    character_.show();
    return;
  }
  // Hiding also empties the picture box, so no stale face stays behind.
  character_.hide();
  PictureCharacter->setPicture(QPixmap());
}
