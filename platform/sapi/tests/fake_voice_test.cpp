// The voice layer driven by the fake engine, which makes a fixed 220 samples per character.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "audio/wav_file.h"
#include "sapi/engine.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

// Two bytes per character sample, because SetUp gives the memory stream a 16-bit mono format, so
// one spoken character adds kFakeSamplesPerCharacter * 2 bytes to the output.
constexpr size_t kBytesPerChar = kFakeSamplesPerCharacter * 2;

class FakeVoiceTest : public ::testing::Test {
 protected:
  // The fake engine is chosen and its transcript cleared first, so each test's transcript holds
  // only its own engine calls. The log is attached before any Speak so that no event is missed.
  // The format is set before the stream is handed to the voice, so the voice writes 22 kHz 16-bit
  // mono into it.
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::Fake);
    clearFakeEngineTranscript();
    voice = std::make_unique<SpVoice>();
    log.attach(*voice);
    memory->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voice->setAudioOutputStream(memory));
  }
  // Shared with the voice as its output, so tests can read everything spoken through GetData.
  std::shared_ptr<SpMemoryStream> memory = std::make_shared<SpMemoryStream>();
  std::unique_ptr<SpVoice> voice;
  EventLog log;
};

// The tag is 20 characters long, so "world" starts at 6 + 20 = 26 in the caller's text. Only the
// 11 characters of "Hello " and "world" are sounded, which gives 11 * kBytesPerChar bytes.
TEST_F(FakeVoiceTest, AsynchronousSpeakReportsWordsAtTheirPlaceInTheCallersText) {
  EXPECT_EQ(voice->Status().RunningState, SRSEDone);
  // Held by a pause, so that the stream cannot end before its state is read.
  voice->Pause();
  long n = voice->Speak(R"(Hello <RATE ABSSPEED="5"/>world)", SVSFlagsAsync | SVSFIsXML);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);
  voice->Resume();
  // Events reach the log only while the event loop is pumped, so the test waits on the end event
  // rather than on the state.
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  EXPECT_EQ(voice->Status().RunningState, SRSEDone);
  EXPECT_EQ(log.events, (std::vector<std::string>{"start 1", "word 1 0 5", "word 1 26 5", "end 1"}));
  EXPECT_EQ(memory->GetData().size(), 11 * kBytesPerChar);
  EXPECT_EQ(voice->Status().InputWordPosition, 26);
  EXPECT_EQ(voice->Status().InputWordLength, 5);
}

// The tags apply on top of the voice's own settings. Rate adds: 2 + 5 = 7, and 2 + 10 is held at
// 10. Volume scales: 80 * 50 / 100 = 40. Pitch is set outright. A required name matches regardless
// of case, and a condition no voice meets leaves Anna in place. Female with 40C picks Carla_Rossi,
// while Male with 409 finds no match and stays on Anna.
TEST_F(FakeVoiceTest, EachTagSetsTheEngineParameters) {
  voice->setRate(2);
  voice->setVolume(80);
  struct Case {
    const char* text;
    FakeEngineCall expected;
  };
  const Case cases[] = {
      {"plain", {"Anna", "plain", 2, 80, 0, false, false}},
      {R"(<RATE ABSSPEED="5"/>x)", {"Anna", "x", 7, 80, 0, false, false}},
      {R"(<RATE ABSSPEED="10">x</RATE>)", {"Anna", "x", 10, 80, 0, false, false}},  // 2 + 10 held at 10
      {R"(<VOLUME LEVEL="50"/>x)", {"Anna", "x", 2, 40, 0, false, false}},
      {R"(<volume level="50">x</volume>)", {"Anna", "x", 2, 40, 0, false, false}},
      {R"(<PITCH ABSMIDDLE="-4"/>x)", {"Anna", "x", 2, 80, -4, false, false}},
      {R"(<VOICE REQUIRED="Name=bruno">x</VOICE>)", {"Bruno", "x", 2, 80, 0, false, false}},
      {R"(<VOICE REQUIRED="Name=Nobody"/>x)", {"Anna", "x", 2, 80, 0, false, false}},
      {R"(<voice required="Gender=Male">x</voice>)", {"Bruno", "x", 2, 80, 0, false, false}},
      {R"(<voice required="Gender=Female;Language=40C"/>x)", {"Carla_Rossi", "x", 2, 80, 0, false, false}},
      {R"(<voice required="Age=Adult;Gender=female"/>x)", {"Anna", "x", 2, 80, 0, false, false}},
      {R"(<voice required="Gender=Male;Language=409"/>x)", {"Anna", "x", 2, 80, 0, false, false}},
      {"AT&amp;T &lt;x&gt;", {"Anna", "AT&T <x>", 2, 80, 0, false, false}},
      {"<SPELL>ab</SPELL>", {"Anna", "ab", 2, 80, 0, true, false}},
      {"<EMPH>x</EMPH>", {"Anna", "x", 2, 80, 0, false, true}},
      {"<UNKNOWN>x", {"Anna", "x", 2, 80, 0, false, false}},
  };
  // The transcript is cleared on each pass so that it holds exactly the one engine call made for
  // that case.
  for (const Case& c : cases) {
    clearFakeEngineTranscript();
    voice->Speak(c.text, SVSFIsXML);
    auto t = fakeEngineTranscript();
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0], c.expected) << c.text;
  }
}

// Six Speak calls yield five engine calls, because the call made only of tags sends no text to the
// engine. Persisted settings hold for "d", and the purge call's persisted tags set rate 0 and
// pitch -1 for "e".
TEST_F(FakeVoiceTest, TagsLastForTheCallUnlessPersisted) {
  voice->Speak(R"(<RATE ABSSPEED="3"/>a)", SVSFIsXML);
  voice->Speak("b", SVSFIsXML);
  voice->Speak(R"(<RATE ABSSPEED="3"/><PITCH ABSMIDDLE="2"/>c)", SVSFIsXML | SVSFPersistXML);
  voice->Speak("d", SVSFIsXML);
  // What the program does before each speak request: back to the slider pitch and neutral tags.
  voice->Speak(R"(<PITCH ABSMIDDLE="-1"/><VOLUME LEVEL="100"/><RATE ABSSPEED="0"/>)",
               SVSFPurgeBeforeSpeak | SVSFIsXML | SVSFPersistXML);
  voice->Speak("e", SVSFIsXML);
  auto t = fakeEngineTranscript();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].rate, 3);
  EXPECT_EQ(t[1].rate, 0);
  EXPECT_EQ(t[2].rate, 3);
  EXPECT_EQ(t[3].rate, 3);
  EXPECT_EQ(t[3].pitch, 2);
  EXPECT_EQ(t[4].rate, 0);
  EXPECT_EQ(t[4].pitch, -1);
}

TEST_F(FakeVoiceTest, SilenceAddsExactlyItsLength) {
  voice->Speak(R"(ab<SILENCE MSEC="1500"/>c)", SVSFIsXML);
  EXPECT_EQ(memory->GetData().size(), 3 * kBytesPerChar + 2 * 22050 * 3 / 2);
  // Without the XML flag the tag is text like any other.
  memory->SetData({});
  // Read as plain text, the tag is 22 characters, and each is voiced.
  voice->Speak(R"(<SILENCE MSEC="1500"/>)");
  EXPECT_EQ(memory->GetData().size(), 22 * kBytesPerChar);
}

// Both queued streams wait on the pause. The synchronous third Speak would block for ever unless
// the other thread resumes the voice after 100 ms.
TEST_F(FakeVoiceTest, AWaitingSpeakTakesItsTurnBehindTheQueuedStreams) {
  voice->Pause();
  voice->Speak("first", SVSFlagsAsync);
  voice->Speak("second", SVSFlagsAsync);
  std::thread resumer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    voice->Resume();
  });
  EXPECT_EQ(voice->Speak("third"), 3);  // returns only when spoken, so after the other two
  resumer.join();
  EXPECT_EQ(voice->Status().RunningState, SRSEDone);
  std::vector<std::string> texts;
  for (const auto& call : fakeEngineTranscript()) texts.push_back(call.text.toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
  // The three texts are "first" (5), "second" (6) and "third" (5), so 16 characters in all.
  EXPECT_EQ(memory->GetData().size(), 16 * kBytesPerChar);
  // The synchronous Speak can return before its events are delivered, so they are pumped for here.
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 3"); }));
  EXPECT_EQ(log.without("word"),
            (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
}

// At volume 50 each word reports level 50. The blank between "a" and "b" reports 0.
TEST_F(FakeVoiceTest, AudioLevelFollowsTheVolume) {
  voice->setEventInterests(SVEDefaultInterests | SVEAudioLevel);
  voice->setVolume(50);
  voice->Speak("a b", SVSFlagsAsync);
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  EXPECT_EQ(log.without("word"),
            (std::vector<std::string>{"start 1", "level 1 50", "level 1 0", "level 1 50", "end 1"}));
}

// With only the end-of-stream interest set, the start and word events are dropped.
TEST_F(FakeVoiceTest, EventInterestsFilterTheEvents) {
  voice->setEventInterests(SVEEndInputStream);
  voice->Speak("a b", SVSFlagsAsync);
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  EXPECT_EQ(log.events, (std::vector<std::string>{"end 1"}));
}

// A single blank still makes one character's worth of samples, and every byte of it is zero.
TEST_F(FakeVoiceTest, BlankTextSpeaksNothingAudible) {
  voice->Speak(" ", SVSFPurgeBeforeSpeak);
  auto data = memory->GetData();
  EXPECT_EQ(data.size(), kBytesPerChar);
  EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; }));
}

// The list order and the token Ids match across separate SpVoice instances. Attribute filters
// match "male" against "Male". "Language=410" matches Carla_Rossi's "40C;410" and one other voice.
TEST_F(FakeVoiceTest, VoicesAreListedInTheSameOrderWithTheirAttributes) {
  auto voices = voice->GetVoices();
  ASSERT_EQ(voices.size(), 3u);
  EXPECT_EQ(voices[0].GetAttribute("Name"), "Anna");
  EXPECT_EQ(voices[1].GetAttribute("Gender"), "Male");
  EXPECT_EQ(voices[2].GetAttribute("Name"), "Carla_Rossi");
  EXPECT_EQ(voices[2].GetAttribute("Vendor"), "Fake Voices, Test Lab");
  EXPECT_EQ(voices[2].GetAttribute("Language"), "40C;410");
  EXPECT_FALSE(voices[0].GetAttribute("Missing"));
  EXPECT_EQ(voices[0].GetDescription(0), "Fake voice Anna");
  EXPECT_EQ(voice->Voice(), voices[0]);
  SpVoice other;
  auto again = other.GetVoices();
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i].Id(), voices[i].Id());
  EXPECT_EQ(voice->GetVoices("Gender=male").size(), 1u);
  EXPECT_EQ(voice->GetVoices("Language=410").size(), 2u);

  ASSERT_TRUE(voice->setVoice(voices[1]));
  EXPECT_EQ(voice->Voice().Id(), voices[1].Id());
  // A token that names no installed voice is refused, and the Bruno voice set above stays in use.
  EXPECT_FALSE(voice->setVoice(SpObjectToken("HKEY_LOCAL_MACHINE\\Nothing")));
  voice->Speak("x");
  EXPECT_EQ(fakeEngineTranscript().back().voiceName, "Bruno");
}

// Until format changes are locked, choosing voices[1] switches the stream to that voice's
// preferred format, type 18.
TEST_F(FakeVoiceTest, ANewVoiceTakesThePreferredFormatOfItsVoiceUntilTheFormatIsFixed) {
  SpVoice scratch;
  auto voices = scratch.GetVoices();
  EXPECT_EQ(scratch.AudioOutputStream()->Format.Type, audio::kFormat22kHz16BitMono);
  ASSERT_TRUE(scratch.setVoice(voices[1]));
  EXPECT_EQ(scratch.AudioOutputStream()->Format.Type, 18);

  // What the program does to choose a format: the change sticks across later voice changes.
  scratch.setAllowAudioOutputFormatChangesOnNextSet(false);
  auto stream = scratch.AudioOutputStream();
  stream->Format.Type = audio::kFormat11kHz16BitMono;
  ASSERT_TRUE(scratch.setAudioOutputStream(stream));
  ASSERT_TRUE(scratch.setVoice(voices[0]));
  EXPECT_EQ(scratch.AudioOutputStream()->Format.Type, audio::kFormat11kHz16BitMono);

  stream->Format.Type = 41;  // A-law cannot be played
  EXPECT_FALSE(scratch.setAudioOutputStream(stream));
}

// A 44-byte header means the data starts right after a plain RIFF header.
TEST_F(FakeVoiceTest, FileStreamOfTypeTenHoldsAnElevenKilohertzWave) {
  auto file = std::make_shared<SpFileStream>();
  file->Format.Type = audio::kFormat11kHz16BitMono;
  auto path = testing::scratchFile("out.wav");
  ASSERT_TRUE(file->Open(QString::fromStdString(path.string()), SSFMCreateForWrite));
  voice->setAllowAudioOutputFormatChangesOnNextSet(false);
  ASSERT_TRUE(voice->setAudioOutputStream(file));
  voice->Speak("abcd efgh", SVSFIsXML);
  file->Close();

  auto info = audio::readWavHeader(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, (audio::WaveFormat{11025, 16, 1}));
  EXPECT_EQ(info->dataOffset, 44u);
  // 9 characters of 220 samples at 22050 Hz halve to about 990 samples at 11025 Hz.
  EXPECT_NEAR(double(info->dataSize), 9 * 110 * 2, 8);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(44);
  in.read(reinterpret_cast<char*>(head.data()), 44);
  // The header on disk equals one built from the final data size, so closing the file has written
  // the real size into it.
  EXPECT_EQ(head, audio::wavHeader(audio::WaveFormat{11025, 16, 1}, uint32_t(info->dataSize)));
}

TEST_F(FakeVoiceTest, SpeakStreamPlaysAWaveFileAndEndsItsStream) {
  auto path = testing::scratchFile("in.wav");
  {
    audio::WavWriter w;
    ASSERT_TRUE(w.open(path, audio::WaveFormat{11025, 16, 1}));
    // This is one second of audio: 11025 samples of 2 bytes each.
    w.write(std::vector<uint8_t>(11025 * 2, 0x10));
  }
  auto file = std::make_shared<SpFileStream>();
  file->Format.Type = 4;  // replaced by the file's own format
  ASSERT_TRUE(file->Open(QString::fromStdString(path.string())));
  EXPECT_EQ(file->Format.Type, audio::kFormat11kHz16BitMono);
  voice->SpeakStream(file, SVSFlagsAsync);
  ASSERT_TRUE(pumpUntil([&] { return log.has("end 1"); }));
  // Played into the 22050 Hz memory stream, that second becomes about 22050 samples, or 44100
  // bytes.
  EXPECT_NEAR(double(memory->GetData().size()), 22050 * 2, 64);
  // A second pass after seeking back plays it again.
  file->Seek(0);
  voice->SpeakStream(file);
  EXPECT_NEAR(double(memory->GetData().size()), 2 * 22050 * 2, 128);
  // Opening a file that does not exist for reading fails.
  EXPECT_FALSE(SpFileStream().Open(QString::fromStdString(testing::scratchFile("none.wav").string())));
}

// Pauses are counted: after two Pause calls, one Resume still leaves the voice paused. That is why
// WaitUntilDone times out and the state stays speaking.
TEST_F(FakeVoiceTest, PauseIsCountedAndPurgeStopsAtOnce) {
  voice->Pause();
  voice->Pause();
  voice->Speak(QString(2000, 'a'), SVSFlagsAsync);
  voice->Resume();
  QCoreApplication::processEvents();
  EXPECT_FALSE(voice->WaitUntilDone(200));
  EXPECT_EQ(voice->Status().RunningState, SRSEIsSpeaking);
  // Still paused once: the purge must not wait for it.
  voice->Speak(" ", SVSFPurgeBeforeSpeak | SVSFlagsAsync);
  voice->Resume();
  EXPECT_TRUE(voice->WaitUntilDone(60000));
  // The purge drops the rest of the 2000-character text, so the output holds less than all of it.
  EXPECT_LT(memory->GetData().size(), 2000 * kBytesPerChar);
  EXPECT_EQ(voice->Status().RunningState, SRSEDone);
}

}  // namespace
}  // namespace sapi
