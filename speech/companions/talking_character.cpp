/*
 * Works out the talking character's poses without touching the screen: which picture a pose means,
 * which mouth pose a loudness level gives, and what the resting face paints on each idle tick. The
 * free functions keep no state of their own, so the caller passes in the pose, the blink counters
 * and the random source. Face holds that state for the main window, lets the functions change it,
 * and keeps a hidden character still.
 */
#include "companions/talking_character.h"

#include <core/rounding.h>

namespace TalkingCharacter {

// Poses 1 to 5 are female and are matched as they are; every other pose is moved down by 5, so 6
// means Idle and 8 to 10 mean the mouths. Poses 0, 2, 7 and 11 reach the default and return false,
// and picture is then left as it was.
bool PictureOfPose(int32_t pose, Picture& picture, bool& female) {
  female = pose >= 1 && pose <= 5;
  switch (female ? pose : pose - 5) {
    case 1:
      picture = Picture::Idle;
      return true;
    case 3:
      picture = Picture::Mouth1;
      return true;
    case 4:
      picture = Picture::Mouth2;
      return true;
    case 5:
      picture = Picture::Mouth3;
      return true;
    default:
      return false;
  }
}

int32_t MouthPose(int32_t level, int32_t currentVolume, bool female) {
  // A third of the volume, rounded: at volume 50 it is 17, so levels 1 to 16 give the small mouth,
  // 17 to 33 the middle one and 34 or more the wide one. At volume 0 or 1 the threshold is 0, so
  // any sound opens the mouth wide.
  const int32_t threshold = core::roundToInt32(currentVolume / 3.0);
  int32_t pose;
  if (level == 0) {
    pose = 1;
  } else if (level < threshold) {
    pose = 3;
  } else if (level >= 2 * threshold) {
    pose = 5;
  } else {
    pose = 4;
  }
  return female ? pose : pose + 5;
}

int32_t LevelFromMouthHeight(int32_t mouthHeight) {
  return core::roundToInt32(mouthHeight * 100.0 / 255.0);
}

int32_t OnLevel(const LevelContext& context, int32_t level, int32_t& pose) {
  // The checks run in this order: an off character or the quoted-text voice draws nothing. A
  // playing sound file then forces the level to 0, so the mouth closes to rest. Only after that
  // does the speech state count. An unchanged pose returns -1, so the same picture is not painted
  // again.
  if (!context.enabled || context.quotedVoiceOn) return -1;
  if (context.playActive) level = 0;
  if (context.speechState != State::Speaking) return -1;
  const int32_t next = MouthPose(level, context.currentVolume, context.female);
  if (next == pose) return -1;
  pose = next;
  return next;
}

std::vector<Picture> IdleTick(int32_t& pose, int16_t& blinkCount, uint8_t& blinkWait, bool female,
                              core::RandomSource& random) {
  std::vector<Picture> paint;
  // At rest the counter goes up on each tick. Once it passes blinkWait, the blink is painted, a
  // new wait of 5 to 41 is drawn and the counter is set to -2. The next tick brings it to -1,
  // which paints Idle and ends the blink. A pose that is not at rest only goes back to rest, and
  // the counters are left alone.
  if (pose == kPoseFemaleRest || pose == kPoseMaleRest) {
    blinkCount = static_cast<int16_t>(blinkCount + 1);
    if (blinkCount > blinkWait) {
      blinkWait = static_cast<uint8_t>(core::roundHalfEven(36.0 * random.next() + 5.0));
      blinkCount = -2;
      paint.push_back(Picture::Blink);
    }
    if (blinkCount == -1) paint.push_back(Picture::Idle);
  } else {
    pose = female ? kPoseFemaleRest : kPoseMaleRest;
    paint.push_back(Picture::Idle);
  }
  return paint;
}

void Face::hide() {
  shown_ = false;
  pose_ = kPoseNone;
}

uint8_t Face::nextPictureSet(bool female) {
  uint8_t& set = female ? femaleSet_ : maleSet_;
  // Cycles 0, 1, 2, 0; any other stored value goes on to 0.
  set = set == 0 ? 1 : set == 1 ? 2 : 0;
  return set;
}

int32_t Face::hearLevel(LevelContext context, int32_t level) {
  // Whatever enabled the caller passed is replaced by whether the face is shown.
  context.enabled = shown_;
  return OnLevel(context, level, pose_);
}

std::vector<Picture> Face::idleTick(bool female, core::RandomSource& random) {
  if (!shown_) return {};
  return IdleTick(pose_, blinkCount_, blinkWait_, female, random);
}

}  // namespace TalkingCharacter
