/*
 * Checks the pose rules with fixed numbers: mouth poses from level and volume, which loudness
 * notices move the mouth, the idle blink traced tick by tick with a fake random source, and the
 * pictures each pose names. A last test checks that all 30 character pictures have the art's size
 * and differ from one another.
 */
#include "companions/talking_character.h"

#include <gtest/gtest.h>

#include "companions/character_art.h"

namespace {

using TalkingCharacter::Picture;

TEST(TalkingCharacter, MouthFromLevelAndVolume) {
  struct Case {
    int32_t volume;
    int32_t level;
    int32_t female;
    int32_t male;
  } cases[] = {
      // Volume 50: a threshold of 17.
      {50, 0, 1, 6},
      {50, 10, 3, 8},
      {50, 17, 4, 9},
      {50, 33, 4, 9},
      {50, 34, 5, 10},
      {50, 100, 5, 10},
      // Volume 0 or 1: a threshold of 0, so any sound opens the mouth wide.
      {0, 0, 1, 6},
      {0, 1, 5, 10},
      {1, 40, 5, 10},
      // 100 / 3 rounds to 33, 5 / 3 to 2.
      {100, 32, 3, 8},
      {100, 33, 4, 9},
      {100, 66, 5, 10},
      {5, 1, 3, 8},
      {5, 2, 4, 9},
  };
  for (const auto& c : cases) {
    // Each pair of checks runs the same case for both genders, so a failure is reported with its
    // volume and level.
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " level " << c.level);
    EXPECT_EQ(TalkingCharacter::MouthPose(c.level, c.volume, true), c.female);
    EXPECT_EQ(TalkingCharacter::MouthPose(c.level, c.volume, false), c.male);
  }
  // 128 × 100 / 255 is about 50.2, which rounds to 50.
  EXPECT_EQ(TalkingCharacter::LevelFromMouthHeight(128), 50);
  EXPECT_EQ(TalkingCharacter::LevelFromMouthHeight(255), 100);
  EXPECT_EQ(TalkingCharacter::LevelFromMouthHeight(0), 0);
}

TEST(TalkingCharacter, LevelNoticesMoveOnlyASpeakingCharacter) {
  TalkingCharacter::LevelContext speaking;
  speaking.enabled = true;
  speaking.speechState = State::Speaking;
  speaking.currentVolume = 50;
  speaking.female = true;
  struct Case {
    const char* name;
    TalkingCharacter::LevelContext context;
    int32_t poseBefore;
    int32_t level;
    int32_t painted;
    int32_t poseAfter;
  };
  // Copies the speaking context and changes a single field, so each case differs from "speaking"
  // only in that field.
  auto with = [&](auto change) {
    TalkingCharacter::LevelContext c = speaking;
    change(c);
    return c;
  };
  using TalkingCharacter::kPoseFemaleRest, TalkingCharacter::kPoseMaleRest, TalkingCharacter::kPoseNone;
  constexpr int32_t kNothingDrawn = -1;
  // clang-format off
  const Case cases[] = {
      {"speaking",                     speaking,                                                kPoseFemaleRest, 40, 5,               5},
      {"same pose draws nothing",      speaking,                                                5,               90, kNothingDrawn,   5},
      {"silence closes the mouth",     speaking,                                                4,               0,  kPoseFemaleRest, kPoseFemaleRest},
      {"a sound file keeps it closed", with([](auto& c) { c.playActive = true; }),              5,               90, kPoseFemaleRest, kPoseFemaleRest},
      {"male voice",                   with([](auto& c) { c.female = false; }),                 kPoseMaleRest,   20, 9,               9},
      {"off",                          with([](auto& c) { c.enabled = false; }),                kPoseNone,       90, kNothingDrawn,   kPoseNone},
      {"quoted-text voice on",         with([](auto& c) { c.quotedVoiceOn = true; }),           kPoseFemaleRest, 90, kNothingDrawn,   kPoseFemaleRest},
      {"idle",                         with([](auto& c) { c.speechState = State::Idle; }),      kPoseFemaleRest, 90, kNothingDrawn,   kPoseFemaleRest},
      {"rendering",                    with([](auto& c) { c.speechState = State::Rendering; }), kPoseFemaleRest, 90, kNothingDrawn,   kPoseFemaleRest},
      {"paused",                       with([](auto& c) { c.speechState = State::Paused; }),    4,               0,  kNothingDrawn,   4},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t pose = c.poseBefore;
    EXPECT_EQ(TalkingCharacter::OnLevel(c.context, c.level, pose), c.painted);
    EXPECT_EQ(pose, c.poseAfter);
  }
}

TEST(TalkingCharacter, IdleTicksRestAndBlink) {
  // Both counters start at 0, so the first tick at rest blinks at once; 0.25 draws a wait of
  // 36 x 0.25 + 5 = 14 ticks, 0.5 one of 23.
  core::FakeRandom random({0.25, 0.5});
  // Pose 9 is not at rest, so the first tick only moves it to rest and paints Idle. The counter
  // stays at 0 and the wait at 0, so the second tick passes the wait and blinks.
  int32_t pose = 9;  // a mouth left open by speech
  int16_t count = 0;
  uint8_t wait = 0;
  using Paints = std::vector<Picture>;
  EXPECT_EQ(TalkingCharacter::IdleTick(pose, count, wait, false, random), Paints{Picture::Idle});
  EXPECT_EQ(pose, TalkingCharacter::kPoseMaleRest);
  EXPECT_EQ(TalkingCharacter::IdleTick(pose, count, wait, false, random), Paints{Picture::Blink});
  EXPECT_EQ(wait, 14);
  EXPECT_EQ(count, -2);
  // The counter goes from -2 to -1, which paints Idle and ends the blink.
  EXPECT_EQ(TalkingCharacter::IdleTick(pose, count, wait, false, random), Paints{Picture::Idle});
  int ticks = 0;
  Paints paints;
  // Quiet ticks paint nothing. The loop stops at the first tick that paints anything, which should
  // be the next blink.
  while (paints.empty()) {
    paints = TalkingCharacter::IdleTick(pose, count, wait, false, random);
    ++ticks;
  }
  // Counting from -1 to beyond 14: 16 ticks, the blink on the last.
  EXPECT_EQ(ticks, 16);
  EXPECT_EQ(paints, Paints{Picture::Blink});
  // 36 × 0.5 + 5 = 23 is the wait drawn from the second random number.
  EXPECT_EQ(wait, 23);
  EXPECT_EQ(pose, TalkingCharacter::kPoseMaleRest);

  // A wait of 41 at most: 0.999 x 36 + 5 rounds to 41.
  core::FakeRandom high({0.999});
  int32_t female = TalkingCharacter::kPoseFemaleRest;
  // A counter of 100 is past any wait, so this tick blinks at once and draws a wait from 0.999:
  // 35.964 + 5 = 40.964, which rounds to 41.
  count = 100;
  TalkingCharacter::IdleTick(female, count, wait, true, high);
  EXPECT_EQ(wait, 41);
}

TEST(TalkingCharacter, PosesNamePictures) {
  struct Case {
    int32_t pose;
    bool shown;
    bool female;
    Picture picture;
  } cases[] = {
      {0, false, false, Picture::Idle},  {1, true, true, Picture::Idle},
      {2, false, true, Picture::Idle},   {3, true, true, Picture::Mouth1},
      {4, true, true, Picture::Mouth2},  {5, true, true, Picture::Mouth3},
      {6, true, false, Picture::Idle},   {7, false, false, Picture::Idle},
      {8, true, false, Picture::Mouth1}, {10, true, false, Picture::Mouth3},
      {11, false, false, Picture::Idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pose);
    Picture picture = Picture::Idle;
    bool female = false;
    ASSERT_EQ(TalkingCharacter::PictureOfPose(c.pose, picture, female), c.shown);
    // When a pose names no picture the outputs carry no meaning, so only the return value is
    // checked.
    if (!c.shown) continue;
    EXPECT_EQ(female, c.female);
    EXPECT_EQ(picture, c.picture);
  }
}

// 2 genders × 3 sets × 5 pictures: each image must have the art's size and differ pixel for pixel
// from every image before it.
TEST(CharacterArt, EveryPictureIsItsOwn) {
  QList<QImage> seen;
  for (bool female : {true, false}) {
    for (int set = 0; set < TalkingCharacter::kPictureSets; ++set) {
      for (Picture picture :
           {Picture::Idle, Picture::Blink, Picture::Mouth1, Picture::Mouth2, Picture::Mouth3}) {
        const QImage image = CharacterArt::PictureOf(female, set, picture).toImage();
        ASSERT_EQ(image.size(), QSize(CharacterArt::kWidth, CharacterArt::kHeight));
        // On failure the gender, set and picture number are printed, so the duplicate can be
        // found.
        EXPECT_FALSE(seen.contains(image)) << female << " " << set << " " << static_cast<int>(picture);
        seen << image;
      }
    }
  }
}

}  // namespace
