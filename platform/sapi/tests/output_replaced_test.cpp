// Streams cut short on a device: a voice whose output is replaced while a stream plays on it (the
// stream ends with its end event and the voice goes on answering), and a stream stopped while it
// plays (nothing of it comes after its end). The null output plays at real-time pace, so the stream
// is still playing when the output changes or the stop comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "audio/audio_format.h"
#include "hang_watchdog.h"
#include "sapi/engine.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

struct Replacement {
  const char* name;
  std::function<void(SpVoice&)> replace;
};

TEST(VoiceOutputReplaced, TheStreamPlayingEndsWithItsEndEventAndTheVoiceStaysUsable) {
  const Replacement replacements[] = {
      {"the same output again", [](SpVoice& v) { EXPECT_TRUE(v.setAudioOutput(v.AudioOutput())); }},
      {"another format",
       [](SpVoice& v) {
         auto device = v.AudioOutputStream();
         device->Format.Type = audio::kFormatLastPcm;
         v.setAllowAudioOutputFormatChangesOnNextSet(false);
         EXPECT_TRUE(v.setAudioOutputStream(device));
       }},
  };
  testing::isolate();
  selectEngine(EngineKind::Fake);
  for (const Replacement& r : replacements) {
    SCOPED_TRACE(r.name);
    testmain::HangWatchdog watchdog(std::string("replacing the output: ") + r.name);
    SpVoice voice;
    EventLog log;
    log.attach(voice);
    const long first = voice.Speak("one two three four five six", SVSFlagsAsync);
    ASSERT_TRUE(pumpUntil([&] { return log.has("word 1 4 3"); }, 30000));
    r.replace(voice);
    EXPECT_TRUE(voice.WaitUntilDone(30000));
    ASSERT_TRUE(pumpUntil([&] { return log.has("end " + std::to_string(first)); }, 30000));
    const long second = voice.Speak("seven", SVSFlagsAsync);
    r.replace(voice);
    EXPECT_TRUE(voice.WaitUntilDone(30000));
    ASSERT_TRUE(pumpUntil([&] { return log.has("end " + std::to_string(second)); }, 30000));
    EXPECT_TRUE(log.has("word 2 0 5"));
  }
}

TEST(VoiceOutputReplaced, AStreamStoppedWhilePlayingSendsNothingAfterItsEnd) {
  testing::isolate();
  selectEngine(EngineKind::Fake);
  testmain::HangWatchdog watchdog("stopping streams");
  SpVoice voice;
  EventLog log;
  log.attach(voice);
  for (int round = 0; round < 5; ++round) {
    log.events.clear();
    const std::string n = std::to_string(voice.Speak("one two three four five six", SVSFlagsAsync));
    ASSERT_TRUE(pumpUntil([&] { return log.has("word " + n + " 4 3"); }, 30000));
    voice.Speak(QString(), SVSFPurgeBeforeSpeak | SVSFlagsAsync);
    ASSERT_TRUE(pumpUntil([&] { return log.has("end " + n); }, 30000));
    // Whatever was on its way comes before the next stream's end.
    const std::string next = std::to_string(voice.Speak("x", SVSFlagsAsync));
    ASSERT_TRUE(pumpUntil([&] { return log.has("end " + next); }, 30000));
    auto end = std::find(log.events.begin(), log.events.end(), "end " + n);
    for (auto e = end + 1; e != log.events.end(); ++e) {
      const size_t from = e->find(' ') + 1;
      EXPECT_NE(e->substr(from, e->find(' ', from) - from), n) << *e;  // "word 1 0 3": stream 1
    }
  }
}

}  // namespace
}  // namespace sapi
