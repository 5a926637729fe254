// The talking character on the main window: its controls, painting a picture, the loudness
// notices of both engines, the tick's idle faces, and the Show Character check box.
#include <core/random.h>
#include <forms/controls.h>
#include <forms/form.h>

#include <QApplication>
#include <QPalette>
#include <QPixmap>

#include "companions/character_art.h"
#include "companions/character_panel.h"

// The picture box fills its own background with the application's Light colour; the check box's
// click goes to CheckShowCharacter_Click.
void CharacterPanel::buildControls() {
  PictureCharacter = &window_.add<forms::PictureBox>(QStringLiteral("PictureCharacter"));
  PictureCharacter->setGeometry({12120, 0, 1815, 2055});
  PictureCharacter->widget()->setAutoFillBackground(true);
  QPalette palette = PictureCharacter->widget()->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Light));
  PictureCharacter->widget()->setPalette(palette);
  CheckShowCharacter = &window_.add<forms::CheckBox>(QStringLiteral("CheckShowCharacter"));
  CheckShowCharacter->setGeometry({12120, 2160, 1815, 375});
  CheckShowCharacter->setCaption(QStringLiteral("S&how Character"));
  CheckShowCharacter->onClick = [this] { CheckShowCharacter_Click(); };
}

// repaint paints the widget at once rather than waiting for the event loop.
void CharacterPanel::PaintCharacter(const QPixmap& source) {
  PictureCharacter->setPicture(source);
  PictureCharacter->widget()->repaint();
}

void CharacterPanel::PaintCharacterFace(bool female, TalkingCharacter::Picture picture) {
  PaintCharacter(CharacterArt::PictureOf(female, face_.pictureSet(female), picture));
}

// The face may hand back several pictures for one tick, or none; each is painted in turn.
void CharacterPanel::idleTick() {
  const bool female = host_.characterFemale();
  for (TalkingCharacter::Picture picture : face_.idleTick(female, core::random()))
    PaintCharacterFace(female, picture);
}

// A negative result from hearLevel leaves the picture as it is; otherwise the new pose is mapped
// to a picture and gender, and a pose with no picture paints nothing.
void CharacterPanel::Voice_AudioLevel(int32_t audioLevel) {
  TalkingCharacter::LevelContext context = host_.loudnessContext();
  context.female = host_.characterFemale();
  if (face_.hearLevel(context, audioLevel) < 0) return;
  TalkingCharacter::Picture picture;
  bool female = false;
  if (!TalkingCharacter::PictureOfPose(face_.pose(), picture, female)) return;
  PaintCharacterFace(female, picture);
}

// The other engine's mouth height goes through the same path as a loudness level.
void CharacterPanel::DSS_Visual(int32_t mouthHeight) {
  Voice_AudioLevel(TalkingCharacter::LevelFromMouthHeight(mouthHeight));
}

// Unchecking hides the face and empties the picture box.
void CharacterPanel::CheckShowCharacter_Click() {
  if (CheckShowCharacter->value() != 0) {
    face_.show();
    return;
  }
  face_.hide();
  PictureCharacter->setPicture(QPixmap());
}
