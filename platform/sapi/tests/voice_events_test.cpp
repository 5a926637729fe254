// Sentence, phoneme, viseme, bookmark and voice-change events, and the punctuation switch.
#include <gtest/gtest.h>

#include "sapi/engine.h"
#include "sapi/phonemes.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::pumpUntil;

// Every event of one stream as a short text, in the order they came.
struct Recorder {
  // One string per signal, the kind followed by its numbers; for example "sentence 0 8" is a
  // sentence at offset 0 of length 8. Tests compare whole lists, so order counts.
  std::vector<std::string> events;
  // Filled in two steps: each Phoneme signal adds its current phoneme with viseme -1, and the next
  // Viseme fills the earliest pair still at -1. Pairs therefore match by arrival order.
  std::vector<std::pair<long, long>> phonemes;  // (phoneme, viseme)
  // Set by EndStream; speak waits on it before the lists are read.
  bool ended = false;
  void attach(SpVoice& voice) {
    auto add = [this](std::string e) { events.push_back(std::move(e)); };
    QObject::connect(&voice, &SpVoice::Sentence, [add](long, qint64, long pos, long len) {
      add("sentence " + std::to_string(pos) + " " + std::to_string(len));
    });
    // Only the position is kept; the word's length is ignored.
    QObject::connect(&voice, &SpVoice::Word, [add](long, qint64, long pos, long) {
      add("word " + std::to_string(pos));
    });
    QObject::connect(&voice, &SpVoice::Bookmark, [add](long, qint64, const QString& name, long id, long pos) {
      add("bookmark " + name.toStdString() + " " + std::to_string(id) + " " + std::to_string(pos));
    });
    QObject::connect(&voice, &SpVoice::VoiceChange, [add](long, qint64, const SpObjectToken& t, long pos) {
      add("voice " + t.GetAttribute("Name").value_or("?").toStdString() + " " + std::to_string(pos));
    });
    QObject::connect(&voice, &SpVoice::Phoneme, [this](long, qint64, long, short, long, short current) {
      phonemes.push_back({current, -1});
    });
    QObject::connect(&voice, &SpVoice::Viseme, [this](long, qint64, long, long, long, long current) {
      // A viseme that arrives with no unpaired phoneme waiting is dropped.
      for (auto& p : phonemes)
        if (p.second < 0) {
          p.second = current;
          break;
        }
    });
    QObject::connect(&voice, &SpVoice::EndStream, [this](long, qint64) { ended = true; });
  }
  std::vector<std::string> without(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) != 0) out.push_back(e);
    return out;
  }
};

class VoiceEvents : public ::testing::Test {
 protected:
  // isolate and selectEngine run before the voice is made. The memory stream's format is set
  // before it is handed to the voice.
  void start(EngineKind engine) {
    testing::isolate();
    selectEngine(engine);
    clearFakeEngineTranscript();
    voice = std::make_unique<SpVoice>();
    voice->setEventInterests(SVEAllEvents);
    recorder.attach(*voice);
    memory->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voice->setAudioOutputStream(memory));
  }
  // The recorder is cleared first so each list holds one stream's events only. The event loop is
  // then pumped until EndStream (default 60 s limit), because the signals arrive as queued events.
  // The default SVSFIsXML makes bookmark and voice tags markup rather than text.
  void speak(const QString& text, long flags = SVSFIsXML) {
    recorder.events.clear();
    recorder.phonemes.clear();
    recorder.ended = false;
    voice->Speak(text, flags);
    ASSERT_TRUE(pumpUntil([&] { return recorder.ended; }));
  }
  std::shared_ptr<SpMemoryStream> memory = std::make_shared<SpMemoryStream>();
  std::unique_ptr<SpVoice> voice;
  Recorder recorder;
};

// Offsets count the caller's text, markup included. In "A <BOOKMARK MARK="7"/>b. C" the tag spans
// 2 to 21, so "b" is at 22 and the sentence runs 0 to 23, length 24. A mark such as "end" that is
// not a number gives id 0. In "Caffè? Sì" è counts as one character, so "Sì" is at 7. Leading
// blanks move the first sentence to 2, and a trailing blank is not counted.
TEST_F(VoiceEvents, SentencesBookmarksAndVoiceChangesStandWhereTheCallersTextHasThem) {
  start(EngineKind::Fake);
  // clang-format off
  const struct { const char* text; std::vector<std::string> events; } cases[] = {
      {"One two. Three four! Five?",
       {"sentence 0 8", "word 0", "word 4", "sentence 9 11", "word 9", "word 15", "sentence 21 5", "word 21"}},
      {"Hi.There. Yes",
       {"sentence 0 9", "word 0", "sentence 10 3", "word 10"}},
      {"  Lead. ",
       {"sentence 2 5", "word 2"}},
      {"A <BOOKMARK MARK=\"7\"/>b. C",
       {"sentence 0 24", "word 0", "bookmark 7 7 2", "word 22", "sentence 25 1", "word 25"}},
      {"x<BOOKMARK MARK=\"end\"/>",
       {"sentence 0 1", "word 0", "bookmark end 0 1"}},
      {"Hi <VOICE REQUIRED=\"Name=Bruno\">there</VOICE> you.",
       {"sentence 0 50", "word 0", "voice Bruno 32", "word 32", "voice Anna 45", "word 46"}},
      {"Caffè? Sì. Ok",
       {"sentence 0 6", "word 0", "sentence 7 3", "word 7", "sentence 11 2", "word 11"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    speak(QString::fromUtf8(c.text));
    EXPECT_EQ(recorder.events, c.events) << c.text;
  }
}

TEST_F(VoiceEvents, EachLetterGivesAPhonemeAndItsViseme) {
  start(EngineKind::Fake);
  // The letters h e l l o m u m give 8 phonemes; the comma, blank and full stop give none, and
  // index 5 is the first m.
  speak("Hello, mum.");
  ASSERT_EQ(recorder.phonemes.size(), 8u);
  for (const auto& [phoneme, viseme] : recorder.phonemes) {
    EXPECT_EQ(viseme, visemeOfPhoneme(int(phoneme)));
    EXPECT_TRUE(viseme > 0 && viseme < kVisemeCount);
  }
  EXPECT_EQ(recorder.phonemes[0].second, 12);  // h
  EXPECT_EQ(recorder.phonemes[5].second, 21);  // m
}

// start cleared the transcript, so it holds exactly these two Speak calls.
TEST_F(VoiceEvents, ThePunctuationSwitchReachesTheEngine) {
  start(EngineKind::Fake);
  EXPECT_FALSE(voice->SpeakPunctuation());
  speak("a, b");
  voice->setSpeakPunctuation(true);
  speak("a, b");
  auto calls = fakeEngineTranscript();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].punctuation);
  EXPECT_TRUE(calls[1].punctuation);
}

// The tag `<BOOKMARK MARK="3"/>` takes offsets 21 to 40, so the bookmark reports 21, "you" is at
// 41 and the second sentence spans 13 to 44, length 32.
TEST_F(VoiceEvents, EspeakNgGivesSentencesVisemesAndBookmarks) {
  start(EngineKind::EspeakNg);
  speak("Hello there. How are <BOOKMARK MARK=\"3\"/>you?");
  const auto sentences = recorder.without("word");
  ASSERT_GE(sentences.size(), 3u);
  EXPECT_EQ(sentences[0], "sentence 0 12");
  EXPECT_EQ(sentences[1], "sentence 13 32");
  EXPECT_EQ(sentences[2], "bookmark 3 3 21");
  auto bookmark = std::find(recorder.events.begin(), recorder.events.end(), "bookmark 3 3 21");
  ASSERT_NE(bookmark, recorder.events.end());
  // The word right after the bookmark must be "you", so the bookmark fires before the word that
  // follows it.
  EXPECT_EQ(*(bookmark + 1), "word 41");
  ASSERT_GT(recorder.phonemes.size(), 10u);
  int mouths = 0;
  for (const auto& [phoneme, viseme] : recorder.phonemes) {
    // Unlike the fake engine, viseme 0 is accepted here; mouths counts the nonzero ones, and more
    // than five are required.
    EXPECT_TRUE(viseme >= 0 && viseme < kVisemeCount);
    mouths += viseme > 0;
  }
  EXPECT_GT(mouths, 5);
}

}  // namespace
}  // namespace sapi
