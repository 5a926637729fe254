// The real engine: each tag must change what espeak-ng says, measurably.
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine_backend.h"
#include "espeak_voice_catalog.h"
#include "espeak_voice_listing.h"
#include "espeak_voice_table.h"
#include "sapi/engine.h"
#include "sapi/token_category.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

struct Measure {
  double seconds = 0;
  int peak = 0;
  double pitchHz = 0;  // median fundamental frequency of the loud frames
};

// Autocorrelation over frames of 1024 samples, lags for 60 to 400 Hz.
double medianPitch(const std::vector<int16_t>& s) {
  std::vector<double> found;
  const size_t frame = 1024;
  for (size_t start = 0; start + frame + 400 < s.size(); start += frame) {
    double energy = 0;
    for (size_t i = 0; i < frame; ++i) energy += double(s[start + i]) * s[start + i];
    if (energy / frame < 1e6) continue;
    double best = 0;
    int bestLag = 0;
    for (int lag = 22050 / 400; lag <= 22050 / 60; ++lag) {
      double sum = 0;
      for (size_t i = 0; i < frame; ++i) sum += double(s[start + i]) * s[start + i + lag];
      if (sum > best) best = sum, bestLag = lag;
    }
    if (bestLag) found.push_back(22050.0 / bestLag);
  }
  if (found.empty()) return 0;
  std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
  return found[found.size() / 2];
}

class EspeakVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::EspeakNg);
    voice = std::make_unique<SpVoice>();
    log.attach(*voice);
    memory->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voice->setAudioOutputStream(memory));
  }
  Measure speak(const QString& text) {
    memory->SetData({});
    voice->Speak(text, SVSFIsXML);
    auto bytes = memory->GetData();
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    Measure m;
    m.seconds = samples.size() / 22050.0;
    for (int16_t v : samples) m.peak = std::max(m.peak, std::abs(int(v)));
    m.pitchHz = medianPitch(samples);
    return m;
  }
  std::shared_ptr<SpMemoryStream> memory = std::make_shared<SpMemoryStream>();
  std::unique_ptr<SpVoice> voice;
  EventLog log;
};

TEST_F(EspeakVoiceTest, WordsMapBackToTheCallersTextAcrossTags) {
  ASSERT_GE(voice->GetVoices().size(), 10u);
  EXPECT_EQ(voice->Voice().GetAttribute("Name"), "English US Male");
  voice->Pause();  // so that the stream cannot end before its state is read
  voice->Speak(R"(Hello <RATE ABSSPEED="5"/>world)", SVSFlagsAsync | SVSFIsXML);
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);
  voice->Resume();
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  EXPECT_EQ(log.events, (std::vector<std::string>{"start 1", "word 1 0 5", "word 1 26 5", "end 1"}));
  EXPECT_EQ(voice->Status().RunningState, SRSEDone);
  EXPECT_GT(memory->GetData().size(), 22050u / 2);
}

TEST_F(EspeakVoiceTest, SilenceLengthensTheSoundByItsDuration) {
  Measure plain = speak("This is a test of the speaking voice.");
  Measure paused = speak(R"(This is a test <SILENCE MSEC="1500"/>of the speaking voice.)");
  EXPECT_NEAR(paused.seconds - plain.seconds, 1.5, 0.075);
}

TEST_F(EspeakVoiceTest, EachTagChangesTheSound) {
  const QString sentence = "This is a test of the speaking voice.";
  const Measure base = speak(sentence);
  ASSERT_GT(base.seconds, 1.0);

  EXPECT_LT(speak(R"(<RATE ABSSPEED="5"/>)" + sentence).seconds, base.seconds * 0.75);
  EXPECT_GT(speak(R"(<RATE ABSSPEED="-5">)" + sentence + "</RATE>").seconds, base.seconds * 1.3);
  voice->setRate(5);
  EXPECT_LT(speak(sentence).seconds, base.seconds * 0.75);
  voice->setRate(0);

  EXPECT_LT(speak(R"(<VOLUME LEVEL="30"/>)" + sentence).peak, base.peak * 0.5);
  voice->setVolume(30);
  EXPECT_LT(speak(sentence).peak, base.peak * 0.5);
  voice->setVolume(100);

  EXPECT_GT(speak(R"(<PITCH ABSMIDDLE="10"/>)" + sentence).pitchHz, base.pitchHz * 1.2);
  EXPECT_LT(speak(R"(<PITCH ABSMIDDLE="-10"/>)" + sentence).pitchHz, base.pitchHz * 0.85);

  EXPECT_GT(speak("<SPELL>test</SPELL>").seconds, speak("test").seconds * 1.5);
  Measure emphasised = speak("<EMPH>" + sentence + "</EMPH>");
  EXPECT_NE(emphasised.seconds, base.seconds);

  Measure female = speak(R"(<VOICE REQUIRED="Name=English US Female">)" + sentence + "</VOICE>");
  EXPECT_GT(female.pitchHz, base.pitchHz * 1.3);
}

TEST_F(EspeakVoiceTest, WordsEndAfterTheirLastCharacterAndEmptyWordsAreNoEvents) {
  struct Case {
    QString text;
    std::vector<std::string> words;  // "position length"
  };
  const Case cases[] = {
      // The engine reports a word on the blank after a lone emoji.
      {QString::fromUtf8("ok \U0001F44D go"), {"0 2", "3 2", "6 2"}},
      {QString::fromUtf8("ok \U0001F44D\U0001F3FD go"), {"0 2", "3 4", "8 2"}},
      // And an empty one on the blank before the "!".
      {QString::fromUtf8("Caf\u00e9 ol\u00e9 !"), {"0 4", "5 3"}},
      {QString::fromUtf8("\u00c7a va tr\u00e8s bien !"), {"0 2", "3 2", "6 4", "11 4"}},
      // A number is said as several words, each of them reported on the whole number once.
      {"In 2007 we paid 1,000 for 3.5 kilos", {"0 2", "3 4", "8 2", "11 4", "16 5", "22 3", "26 3", "30 5"}},
      // Commas that group no thousands separate numbers.
      {"a 1,2,3 b", {"0 1", "2 1", "4 1", "6 1", "8 1"}},
  };
  for (const Case& c : cases) {
    log.events.clear();
    const long stream = voice->Speak(c.text, SVSFDefault);
    ASSERT_TRUE(pumpUntil([&] { return log.has("end " + std::to_string(stream)); }));
    std::vector<std::string> words;
    for (const auto& e : log.events)
      if (e.rfind("word ", 0) == 0) words.push_back(e.substr(e.find(' ', 5) + 1));
    EXPECT_EQ(words, c.words) << c.text.toStdString();
  }
}

// Speaks into the memory stream and waits for the stream's end event: its events as the log has them.
std::vector<std::string> speakAndLog(SpVoice& voice, EventLog& log, const QString& text) {
  log.events.clear();
  const long n = voice.Speak(text, SVSFIsXML);
  EXPECT_NE(n, 0);
  EXPECT_TRUE(pumpUntil([&] { return log.has("end " + std::to_string(n)); }));
  return log.events;
}

size_t wordCount(const std::vector<std::string>& events) {
  return size_t(std::count_if(events.begin(), events.end(),
                              [](const std::string& e) { return e.starts_with("word "); }));
}

// The engine's rate is the one its first worker told: the rate espeak-ng itself answers.
TEST(EspeakEngine, ItsRateIsTheOneEspeakNgSpeaksAt) {
  selectEngine(EngineKind::EspeakNg);
  const int engineRate = activeEngine().sampleRate();
  EXPECT_EQ(engineRate, espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT));
}

// The engine never loads espeak-ng: its voices are what its worker read from espeak-ng's own list,
// entry for entry as this process reads them, down to a voice espeak-ng does not have.
TEST(EspeakEngine, ItsVoicesAreTheOnesEspeakNgLists) {
  selectEngine(EngineKind::EspeakNg);
  Engine& engine = activeEngine();
  espeak_ng_InitializePath(nullptr);
  const EspeakVoiceCatalog listed(listEspeakVoices());
  const auto listedHas = [&](const EngineVoice& voice) {
    const VoiceGender gender = voice.gender == "Female" ? VoiceGender::Female : VoiceGender::Male;
    return listed.resolve(voice.engineName.toStdString(), gender).has_value();
  };
  size_t offered = 0;
  for (const EspeakTableVoice& v : espeakVoiceTable()) {
    const EngineVoice voice{v.name, v.languageVariant, v.gender};
    EXPECT_EQ(engine.hasVoice(voice), listedHas(voice)) << v.languageVariant;
    offered += listedHas(voice) ? 1 : 0;
  }
  EXPECT_EQ(engine.voiceTokens().size(), offered);
  const EngineVoice others[] = {{"none", "xx-none", "Male"},
                                {"no such variant", "en-us+nosuchvariant", "Female"},
                                {"by name", "English_(Great_Britain)+female2", "Female"}};
  for (const EngineVoice& voice : others)
    EXPECT_EQ(engine.hasVoice(voice), listedHas(voice)) << voice.engineName.toStdString();
  EXPECT_FALSE(engine.hasVoice(others[0]));
}

TEST_F(EspeakVoiceTest, EveryVoiceOfTheTableSpeaks) {
  const auto voices = voice->GetVoices();
  ASSERT_EQ(voices.size(), espeakVoiceTable().size());
  for (const SpObjectToken& token : voices) {
    const QString name = token.GetAttribute("Name").value_or("");
    ASSERT_TRUE(voice->setVoice(token)) << name.toStdString();
    memory->SetData({});
    const auto events = speakAndLog(*voice, log, "Hello there, this is one of our voices.");
    EXPECT_GT(memory->GetData().size(), 22050u * 2) << name.toStdString() << ": under a second of sound";
    EXPECT_GE(wordCount(events), 6u) << name.toStdString();
    EXPECT_EQ(voice->Status().LastFailedStream, 0) << name.toStdString();
  }
}

// A voice espeak-ng does not have, registered by someone else: the stream it speaks fails, with
// its start and end events and nothing else, whether it is the voice's own or a section's.
TEST_F(EspeakVoiceTest, AVoiceTheEngineCannotSetFailsItsStreamWithoutSoundOrWords) {
  const TokenData broken{"A voice espeak-ng does not have",
                         {{"Name", "Broken"}, {"Gender", "Male"}, {"Language", "409"}},
                         {{"Engine", "espeak-ng"}, {"VoiceSpec", "xx-none"}}};
  const SpObjectToken token = registerToken(kCategoryVoices, "BROKEN", broken);
  ASSERT_FALSE(token.isNull());
  EXPECT_FALSE(voice->CanSpeakWith(token));
  EXPECT_TRUE(voice->CanSpeakWith(voice->Voice()));
  const SpObjectToken working = voice->Voice();
  struct Case {
    bool ownVoice;
    QString text;
  };
  const Case cases[] = {{true, "Nothing of this is heard."},
                        {false, R"(Before <VOICE REQUIRED="Name=Broken">inside</VOICE> after.)"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(voice->setVoice(c.ownVoice ? token : working));
    memory->SetData({});
    const auto events = speakAndLog(*voice, log, c.text);
    const long n = voice->Status().LastStreamNumberQueued;
    EXPECT_EQ(events, (std::vector<std::string>{"start " + std::to_string(n), "end " + std::to_string(n)}));
    EXPECT_EQ(memory->GetData().size(), 0u);
    const SpVoiceStatus status = voice->Status();
    EXPECT_EQ(status.LastFailedStream, n);
    EXPECT_EQ(status.LastResult, SPERR_UNSUPPORTED_LANG);
    EXPECT_EQ(status.LastFailedVoice, "Broken");
  }
  // The voice speaks again once it has a voice the engine has.
  ASSERT_TRUE(voice->setVoice(working));
  EXPECT_GE(wordCount(speakAndLog(*voice, log, "Back to speech.")), 3u);
  EXPECT_LT(voice->Status().LastFailedStream, voice->Status().LastStreamNumberQueued);
}

// Characters that make espeak-ng 1.51 write outside its memory never reach it: the text around
// them is spoken whole (scripts/espeak-valgrind-check runs the programs on them under valgrind).
TEST_F(EspeakVoiceTest, CharactersTheEngineMisreadsAreSpokenAroundSafely) {
  const QString text = QString::fromUtf8("Invoice \u0BE7\u0BE8 is due, sign \u0AFE and \u1180\u11A8 end.");
  const auto events = speakAndLog(*voice, log, text);
  EXPECT_GE(wordCount(events), 6u);
  EXPECT_TRUE(
      log.has("word " + std::to_string(voice->Status().LastStreamNumberQueued) + " 8 2"));  // the number
  EXPECT_GT(memory->GetData().size(), 22050u * 2);
}

// espeak-ng's own reading of a whole text in one call, as `espeak-ng -w` makes it with the voice's
// defaults: its samples and its words ("position length", from the text's start).
struct OwnReading {
  size_t samples = 0;
};

int collectOwnReading(short*, int count, espeak_EVENT* events) {
  auto* reading = static_cast<OwnReading*>(events->user_data);
  reading->samples += size_t(std::max(count, 0));
  return 0;
}

OwnReading readByEspeak(const QString& text) {
  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
  espeak_SetSynthCallback(collectOwnReading);
  espeak_SetVoiceByName("en-us");
  OwnReading reading;
  const std::u32string wide = text.toStdU32String();
  espeak_Synth(wide.c_str(), (wide.size() + 1) * sizeof(char32_t), 0, POS_CHARACTER, 0,
               espeakCHARS_WCHAR | espeakENDPAUSE, nullptr, &reading);
  return reading;
}

// A run without a blank far longer than an engine call's usual share of a text (a token, an
// address, letters with marks, emoji sequences) is spoken as espeak-ng speaks it whole: the same
// words, none of them cut in two, and the same length of sound.
TEST_F(EspeakVoiceTest, ALongRunWithoutABlankIsSpokenAsTheEngineSpeaksItWhole) {
  QString token, address = "https://example.org/", marked, family;
  while (token.size() < 600) token += "Lorem4ipsum7dolor";
  token.truncate(600);
  for (int n = 0; address.size() < 540; ++n) address += QString("other/words%1/").arg(n);
  address = address.left(550) + "?q=other";
  while (marked.size() < 400) marked += QString::fromUtf8("e\u0301");
  while (family.size() < 40 * 8) family += QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString cases[] = {token, "Visit " + address + " today.", marked, family};
  EXPECT_EQ(wordCount(speakAndLog(*voice, log, token)), 1u);
  for (const QString& text : cases) {
    SCOPED_TRACE(text.left(40).toStdString() + "... (" + std::to_string(text.size()) + ")");
    memory->SetData({});
    // No word event begins or ends between two letters, digits or marks: a piece cut there would.
    const auto inWord = [&](int at) {
      const auto letter = [&](int i) { return text[i].isLetterOrNumber() || text[i].isMark(); };
      return at > 0 && at < text.size() && letter(at - 1) && letter(at);
    };
    for (const std::string& e : speakAndLog(*voice, log, text)) {
      int stream = 0, position = 0, length = 0;
      if (std::sscanf(e.c_str(), "word %d %d %d", &stream, &position, &length) != 3) continue;
      EXPECT_FALSE(inWord(position) || inWord(position + length)) << e;
    }
    const size_t samples = memory->GetData().size() / 2;
    EXPECT_NEAR(double(samples) / double(readByEspeak(text).samples), 1.0, 0.005);
  }
}

}  // namespace
}  // namespace sapi
