// Voices playing to an audio device: here the file sink, which records the mix as a device plays it
// (a pause between two sounds is silence in the file).
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "core/thread_start.h"
#include "sapi/engine.h"
#include "sapi/stream.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

class DeviceVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate(/*withFileSink=*/true);
    selectEngine(EngineKind::Fake);
    voice = std::make_unique<SpVoice>();
    log.attach(*voice);
  }
  uint64_t sinkBytes() {
    auto info = audio::readWavHeader(testing::scratchFile("sink.wav"));
    return info ? info->dataSize : 0;
  }
  // Samples of voiced letters in the sink (blanks and the silences between sounds are zero).
  size_t sinkSoundSamples() {
    auto data = audio::readWavFile(testing::scratchFile("sink.wav"));
    if (!data) return 0;
    size_t count = 0;
    for (size_t i = 0; i + 1 < data->samples.size(); i += 2)
      count += data->samples[i] || data->samples[i + 1];
    return count;
  }
  std::unique_ptr<SpVoice> voice;
  EventLog log;
};

TEST_F(DeviceVoiceTest, TheFileSinkIsTheFirstOutputAndHearsTheVoice) {
  auto outputs = voice->GetAudioOutputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs[0].GetDescription(), "File sink");
  EXPECT_EQ(voice->AudioOutput(), outputs[0]);
  ASSERT_TRUE(voice->AudioOutputStream());
  EXPECT_TRUE(voice->AudioOutputStream()->isDeviceOutput());
  voice->Pause();  // so that the stream cannot end before its state is read
  voice->Speak("abc def", SVSFlagsAsync);
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);
  voice->Resume();
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  EXPECT_EQ(log.events, (std::vector<std::string>{"start 1", "word 1 0 3", "word 1 4 3", "end 1"}));
  EXPECT_EQ(sinkBytes(), 7u * kFakeSamplesPerCharacter * 2);
  EXPECT_FALSE(voice->setAudioOutput(SpObjectToken("HKEY_LOCAL_MACHINE\\Nothing")));
}

// A voice whose own thread, or whose device's mixing thread, the system would not give fails its
// stream (told as any failed stream, with its end) instead of ending the process; once threads are
// to be had again the same voice speaks.
TEST_F(DeviceVoiceTest, AStreamWithoutAThreadFailsAndTheVoiceSpeaksLater) {
  for (const char* refused : {"voice", "audio mixer"}) {
    audio::Mixer::instance().shutdown();
    setenv(core::kRefusedThreadsVariable, refused, 1);
    auto refusing = std::make_unique<SpVoice>();
    EventLog events;
    events.attach(*refusing);
    const long failed = refusing->Speak("abc", SVSFlagsAsync);
    ASSERT_TRUE(pumpUntil([&] { return events.has("end " + std::to_string(failed)); })) << refused;
    EXPECT_TRUE(refusing->StreamFailed(failed)) << refused;
    EXPECT_EQ(refusing->Status().LastResult, kEOutOfMemory) << refused;
    EXPECT_EQ(sinkBytes(), 0u) << refused;

    unsetenv(core::kRefusedThreadsVariable);
    const long spoken = refusing->Speak("de", SVSFlagsAsync);
    ASSERT_TRUE(pumpUntil([&] { return events.has("end " + std::to_string(spoken)); })) << refused;
    EXPECT_FALSE(refusing->StreamFailed(spoken)) << refused;
  }
}

TEST_F(DeviceVoiceTest, SpeakingToAFileOpensNoDeviceUntilTheVoicePlaysOnOne) {
  const auto sink = testing::scratchFile("sink.wav");
  auto file = std::make_shared<SpFileStream>();
  file->Format.Type = audio::kFormat22kHz16BitMono;
  ASSERT_TRUE(
      file->Open(QString::fromStdString(testing::scratchFile("speech.wav").string()), SSFMCreateForWrite));
  const SpObjectToken device = voice->AudioOutput();
  ASSERT_TRUE(voice->setAudioOutputStream(file));
  voice->Speak("abc", SVSFDefault);
  file->Close();
  // The device the voice started on was never opened: its sink file was never made.
  EXPECT_FALSE(std::filesystem::exists(sink));
  ASSERT_TRUE(voice->setAudioOutput(device));
  voice->Speak("de", SVSFDefault);
  EXPECT_EQ(sinkBytes(), 2u * kFakeSamplesPerCharacter * 2);
}

TEST_F(DeviceVoiceTest, PausedSpeechWaitsForAsManyResumesAndPurgeDropsIt) {
  voice->Pause();
  voice->Pause();
  voice->Speak("abc", SVSFlagsAsync);
  voice->Resume();
  EXPECT_FALSE(voice->WaitUntilDone(200));
  EXPECT_EQ(sinkBytes(), 0u);
  voice->Resume();
  voice->Resume();  // one too many does nothing
  EXPECT_TRUE(voice->WaitUntilDone(60000));
  EXPECT_EQ(sinkBytes(), 3u * kFakeSamplesPerCharacter * 2);

  voice->Pause();
  voice->Speak(QString(500, 'x'), SVSFlagsAsync);
  voice->Speak("second", SVSFlagsAsync);
  voice->Speak(" ", SVSFPurgeBeforeSpeak | SVSFlagsAsync);  // the purge does not wait for the resume
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);  // the blank does
  voice->Resume();
  EXPECT_TRUE(voice->WaitUntilDone(60000));
  EXPECT_EQ(sinkSoundSamples(), 3u * kFakeSamplesPerCharacter);  // the blank is silent
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 4"); }));
  EXPECT_FALSE(log.has("start 3"));  // never started, so no events at all
}

TEST_F(DeviceVoiceTest, ASecondVoicePlaysWhileTheFirstWaits) {
  SpVoice over;
  over.setPriority(SVPOver);
  EXPECT_EQ(over.Priority(), SVPOver);
  voice->Pause();
  voice->Speak("aaaa", SVSFlagsAsync);
  over.Speak("bb", SVSFlagsAsync);
  EXPECT_TRUE(over.WaitUntilDone(60000));
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);
  voice->Resume();
  EXPECT_TRUE(voice->WaitUntilDone(60000));
  EXPECT_EQ(sinkSoundSamples(), 6u * kFakeSamplesPerCharacter);
}

}  // namespace
}  // namespace sapi
