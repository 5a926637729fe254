// The talking character's poses: which face shows for a loudness notice while speaking, and how
// the idle face blinks on the controller's ticks; and the character as the main window shows it.
// The level, the tick calls and the random numbers come from the caller.
//
// Poses: 0 nothing shown; 1 female at rest, 3..5 female mouth pictures (small, middle, wide);
// 6 male at rest, 8..10 male mouth pictures.
#pragma once

#include <core/random.h>

#include <cstdint>
#include <vector>

#include "controller/speech_states.h"

namespace TalkingCharacter {

enum class Picture { Idle, Blink, Mouth1, Mouth2, Mouth3 };

inline constexpr int32_t kPoseNone = 0;
inline constexpr int32_t kPoseFemaleRest = 1;
inline constexpr int32_t kPoseMaleRest = 6;
inline constexpr int kPictureSets = 3;

// The picture a pose shows, and whether it is a female one; false for pose 0 and unused numbers.
bool PictureOfPose(int32_t pose, Picture& picture, bool& female);

// The pose for a loudness level 0..100 at the given volume 0..100: rest at 0, then the small,
// middle or wide mouth against a threshold of a third of the volume.
int32_t MouthPose(int32_t level, int32_t currentVolume, bool female);

// The older engine's mouth height 0..255 as a loudness level 0..100.
int32_t LevelFromMouthHeight(int32_t mouthHeight);

// What the loudness handler knows besides the level.
struct LevelContext {
  bool enabled = false;             // the character is on
  bool quotedVoiceOn = false;       // the quoted-text voice option keeps the mouth still
  bool playActive = false;          // a sound file plays: the mouth stays closed
  State speechState = State::Idle;  // only while speaking does the mouth move
  int32_t currentVolume = 0;
  bool female = false;
};

// The pose to paint for a loudness notice, or -1 when nothing is to be drawn (the pose stays).
// `pose` takes the new value.
int32_t OnLevel(const LevelContext& context, int32_t level, int32_t& pose);

// One idle tick (controller idle or listening, character on). Moves the pose back to rest and
// blinks: after `blinkWait` ticks at rest the blink picture shows for one tick, and the next wait
// is drawn from `random` (5 to 41 ticks). Returns the pictures to paint, in order.
std::vector<Picture> IdleTick(int32_t& pose, int16_t& blinkCount, uint8_t& blinkWait, bool female,
                              core::RandomSource& random);

// The character as the main window shows it: whether it is shown, the picture set of each gender,
// the pose it shows and the counters of its idle blink. Changed only through these calls.
class Face {
 public:
  bool shown() const { return shown_; }
  void show() { shown_ = true; }
  // A hidden character shows no pose.
  void hide();

  int32_t pose() const { return pose_; }
  // The ticks the resting face waits before it blinks again.
  uint8_t blinkWait() const { return blinkWait_; }

  // The picture set (0 to kPictureSets - 1) of a gender's faces.
  uint8_t pictureSet(bool female) const { return female ? femaleSet_ : maleSet_; }
  void usePictureSet(bool female, uint8_t set) { (female ? femaleSet_ : maleSet_) = set; }
  // Moves a gender on to its next picture set, and returns it.
  uint8_t nextPictureSet(bool female);

  // A loudness notice: the pose to paint, or -1 (OnLevel; `enabled` is whether it is shown).
  int32_t hearLevel(LevelContext context, int32_t level);
  // One tick of the idle controller (IdleTick); nothing while the character is hidden.
  std::vector<Picture> idleTick(bool female, core::RandomSource& random);

 private:
  bool shown_ = false;
  int32_t pose_ = kPoseNone;
  uint8_t femaleSet_ = 0;
  uint8_t maleSet_ = 0;
  int16_t blinkCount_ = 0;
  uint8_t blinkWait_ = 0;
};

}  // namespace TalkingCharacter
