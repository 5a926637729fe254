// The talking character as the main window shows it: its picture and its Show Character check box,
// the face it shows, and the handlers that move it (the engines' loudness notices and the idle
// controller's ticks). It asks its host what it cannot know itself. All on the UI thread.
#pragma once

#include <QPixmap>
#include <cstdint>

#include "companions/talking_character.h"

namespace forms {
class Form;
class CheckBox;
class PictureBox;
}  // namespace forms

// What the character needs of the window around it.
class CharacterHost {
 public:
  virtual ~CharacterHost() = default;
  // The voice in use is a female one.
  virtual bool characterFemale() const = 0;
  // What a loudness notice is weighed against (all but `enabled` and `female`, which the
  // character fills in itself).
  virtual TalkingCharacter::LevelContext loudnessContext() const = 0;
};

class CharacterPanel {
 public:
  CharacterPanel(forms::Form& window, CharacterHost& host) : window_(window), host_(host) {}
  CharacterPanel(const CharacterPanel&) = delete;
  CharacterPanel& operator=(const CharacterPanel&) = delete;

  // Builds the picture and the check box on the window.
  void buildControls();

  forms::PictureBox* PictureCharacter = nullptr;
  forms::CheckBox* CheckShowCharacter = nullptr;

  // The character as it shows; the handlers below, start-up and the voice selection change it.
  const TalkingCharacter::Face& face() const { return face_; }
  TalkingCharacter::Face& face() { return face_; }

  // Draws one character picture into PictureCharacter and shows it at once.
  void PaintCharacter(const QPixmap& source);
  // Paints a picture of the character's set for that gender.
  void PaintCharacterFace(bool female, TalkingCharacter::Picture picture);
  // The controller is idle or listening: a shown character rests and blinks now and then.
  void idleTick();
  // Loudness of the main voice (0..100) and mouth height of the older engine (0..255).
  void Voice_AudioLevel(int32_t audioLevel);
  void DSS_Visual(int32_t mouthHeight);
  void CheckShowCharacter_Click();

 private:
  forms::Form& window_;
  CharacterHost& host_;
  TalkingCharacter::Face face_;
};
