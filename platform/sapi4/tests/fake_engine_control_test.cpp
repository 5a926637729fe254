#include <sapi4/fake_engine_control.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "wav_reader.h"

namespace sapi4 {
namespace {

using ::testing::ElementsAre;

// Engines are numbered from 1, so the Italian voice at 11025 Hz is engine 1. The English voice,
// with rate 0 and speed 120, is engine 2.
FakeEngines twoEngines() {
  FakeEngines fake;
  FakeEngine italian;
  italian.info = {kGenderFemale, "Maker", 11025, 1040, "Italian voice long name", "Paola"};
  FakeEngine english;
  english.info = {kGenderMale, "Maker", 0, 1033, "Tom", "Tom English"};
  english.speed = 120;
  fake.engines = {italian, english};
  return fake;
}

TEST(FakeEngineControl, WritesEveryChangeToTheSharedTranscript) {
  FakeEngines fake = twoEngines();
  std::unique_ptr<EngineControl> control = fake.factory()();
  ASSERT_TRUE(control);
  EXPECT_EQ(fake.latest(), control.get());
  // Reads such as speed and engineInfo never appear in the transcript, only the calls that change
  // something.
  EXPECT_FALSE(control->speed());  // not initialised yet
  ASSERT_TRUE(control->setInitialized(1));
  ASSERT_TRUE(control->selectEngine(2));
  ASSERT_TRUE(control->setInitialized(1));
  EXPECT_EQ(control->speed(), 120);
  EXPECT_EQ(control->minPitch(), 50);
  EXPECT_TRUE(control->setSpeed(200));
  // A refused setSpeed is still written to the transcript, as the expected list below shows.
  EXPECT_FALSE(control->setSpeed(251));  // beyond the engine's maximum
  EXPECT_TRUE(control->setVolumeLeft(1000));
  EXPECT_TRUE(control->setVolumeRight(1000));
  EXPECT_EQ(control->engineInfo(1)->speakerName, "Paola");
  EXPECT_THAT(fake.transcript,
              ElementsAre("setInitialized 1", "selectEngine 2", "setInitialized 1", "setSpeed 200",
                          "setSpeed 251", "setVolumeLeft 1000", "setVolumeRight 1000"));
}

TEST(FakeEngineControl, FailsTheRolesItIsToldTo) {
  FakeEngines fake = twoEngines();
  // Only the named roles fail; maxSpeed is not listed and still answers. Naming "create" makes the
  // factory return null.
  fake.failing = {"speed", "setPitch", "setOutputFile"};
  FakeEngineControl control(fake);
  ASSERT_TRUE(control.setInitialized(1));
  EXPECT_FALSE(control.speed());
  EXPECT_TRUE(control.maxSpeed());
  EXPECT_FALSE(control.setPitch(100));
  EXPECT_FALSE(control.setOutputFile("/tmp/x.wav"));
  // A failed setOutputFile leaves no output file recorded.
  EXPECT_EQ(control.outputFile(), "");

  fake.failing = {"create"};
  EXPECT_FALSE(fake.factory()());
}

TEST(FakeEngineControl, SpeaksUntilTheTestFinishesTheSpeech) {
  FakeEngines fake = twoEngines();
  FakeEngineControl control(fake);
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  // speak is refused before initialisation.
  EXPECT_FALSE(control.speak("before"));
  ASSERT_TRUE(control.setInitialized(1));
  ASSERT_TRUE(control.speak("one"));
  ASSERT_TRUE(control.speak("two"));
  EXPECT_EQ(control.status(), kStatusSpeaking);
  ASSERT_TRUE(control.pause());
  EXPECT_EQ(control.status(), kStatusIdle);
  ASSERT_TRUE(control.resume());
  EXPECT_EQ(control.status(), kStatusSpeaking);
  EXPECT_THAT(control.queued(), ElementsAre("one", "two"));

  // finishSpeech ends the whole queue at once, raising a single AudioStop for both texts.
  control.finishSpeech();
  EXPECT_EQ(control.status(), kStatusIdle);
  EXPECT_EQ(stops.count(), 1);
  control.finishSpeech();  // nothing was speaking: no event
  ASSERT_TRUE(control.stop());
  EXPECT_EQ(stops.count(), 1);
}

TEST(FakeEngineControl, LeavesSilenceForTheTextsSpokenIntoTheOutputFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("line.wav").toStdString();
  FakeEngines fake = twoEngines();
  FakeEngineControl control(fake);
  ASSERT_TRUE(control.setInitialized(1));
  ASSERT_TRUE(control.setOutputFile(path));
  // setOutputFile writes the file at once, at engine 1's rate, before anything is spoken.
  EXPECT_EQ(testing::readWav(path).sampleRate, 11025);
  ASSERT_TRUE(control.speak("abcd"));
  control.finishSpeech();
  const testing::WavData wav = testing::readWav(path);
  EXPECT_EQ(wav.samples.size(), 441u);  // 4 characters x 10 ms at 11025 Hz
  // A path inside a missing folder fails, and the earlier output path stays.
  EXPECT_FALSE(control.setOutputFile(dir.filePath("missing/x.wav").toStdString()));
  EXPECT_EQ(control.outputFile(), path);
}

}  // namespace
}  // namespace sapi4
