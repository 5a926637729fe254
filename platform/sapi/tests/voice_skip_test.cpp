// Skipping whole sentences of the stream being played on the null output.
#include <gtest/gtest.h>

#include "sapi/engine.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

class VoiceSkip : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::Fake);
    voice = std::make_unique<SpVoice>();
    auto null = std::make_shared<SpMMAudioOut>("null");
    null->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voice->setAudioOutputStream(null));
    log.attach(*voice);
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    for (const auto& e : log.events)
      if (e.rfind("word", 0) == 0) out.push_back(e.substr(7, e.rfind(' ') - 7));  // the position
    return out;
  }
  bool ended() const { return log.has("end 1"); }

  std::unique_ptr<SpVoice> voice;
  EventLog log;
};

constexpr char kText[] = "One two. Three four. Five six.";

TEST_F(VoiceSkip, SkipsMoveBySentencesClippedAtTheStreamsEnds) {
  // Paused from the start, so nothing is heard until the skips are done.
  voice->Pause();
  voice->Speak(kText, SVSFlagsAsync);
  // The stream is being made, so each skip also drops what was made for the old place.
  ASSERT_TRUE(pumpUntil([&] { return voice->Status().CurrentStreamNumber == 1; }));
  EXPECT_EQ(voice->Skip("Word", 1), 0);
  // clang-format off
  const struct { long amount; long moved; } steps[] = {
      {1, 1}, {5, 1}, {0, 0}, {-1, -1}, {-9, -1}, {2, 2}, {-1, -1},
  };
  // clang-format on
  for (const auto& s : steps) EXPECT_EQ(voice->Skip("Sentence", s.amount), s.moved) << s.amount;
  voice->Resume();
  ASSERT_TRUE(pumpUntil([&] { return ended(); }));
  // The second sentence on: "Three" at 9, "four" at 15, "Five" at 21, "six" at 26.
  EXPECT_EQ(words(), (std::vector<std::string>{"9", "15", "21", "26"}));
  EXPECT_EQ(log.without("word"), (std::vector<std::string>{"start 1", "end 1"}));
  EXPECT_EQ(voice->Skip("Sentence", 1), 0);  // nothing plays
}

TEST_F(VoiceSkip, ForwardDropsAndBackwardRepeatsTheWordsWhilePlaying) {
  // The long words last long enough for a skip to land inside them.
  const QString text = "Ooooooooooooooooooooooooooooone two. Threeeeeeeeeeeeeeeeeeeeeeeeeeeeee four. Five six.";
  voice->Speak(text, SVSFlagsAsync);
  ASSERT_TRUE(pumpUntil([&] { return words().size() == 1; }));
  EXPECT_EQ(voice->Skip("Sentence", 1), 1);  // "two" is never heard
  ASSERT_TRUE(pumpUntil([&] { return words().size() == 2; }));
  EXPECT_EQ(voice->Skip("Sentence", -1), -1);  // back to the first sentence
  ASSERT_TRUE(pumpUntil([&] { return ended(); }));
  EXPECT_EQ(words(), (std::vector<std::string>{"0", "37", "0", "32", "37", "71", "77", "82"}));
  EXPECT_EQ(log.without("word"), (std::vector<std::string>{"start 1", "end 1"}));
}

}  // namespace
}  // namespace sapi
