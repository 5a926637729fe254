// libMrmMS5in.so as the control loads it: from this program's own folder, bound by name, on the
// fake engine, with its notices recorded at a message window.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <filesystem>

#include "core/library_loader.h"
#include "msgwin/msgwin.h"
#include "sapi/constants.h"
#include "sapi/engine.h"
#include "sapi/token.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {
namespace {

// A notice as the window got it; the text at lParam of a bookmark or voice change is read while
// the notice is handled, as the bridge promises it stays valid only then.
struct Notice {
  // Message number of the notice; w keeps only the low 32 bits of its wParam.
  uint32_t msg;
  uint32_t w;
  // Zero for bookmarks and voice changes, whose lParam is a text pointer copied into text instead,
  // so the comparison never depends on an address.
  int64_t l;
  std::string text;
  // Defaulted equality compares all four fields, so an expected list must match texts as well as
  // numbers.
  bool operator==(const Notice&) const = default;
};
// gtest calls this to print a Notice in a failure message; the numbers come out in hex, as the
// expected tables write them.
void PrintTo(const Notice& n, std::ostream* os) {
  *os << std::hex << "{0x" << n.msg << ", 0x" << n.w << ", 0x" << n.l << std::dec << ", " << n.text << "}";
}

class SpeechBridge : public ::testing::Test {
 protected:
  // The fake engine is chosen and its transcript emptied before the library is loaded and
  // initialised, so every engine call of the test lands in a clean transcript.
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    sapi::clearFakeEngineTranscript();
    // The folder of the code that holds PrintTo is this test program's own folder, where the
    // bridge library is looked for.
    library = core::loadLibraryBeside(core::folderOfCode(core::codeAddress(&PrintTo)), kBridgeLibrary);
    ASSERT_NE(library, nullptr) << dlerror();
// Each entry point becomes a dlsym lookup cast to that entry's function type; a name the library
// lacks leaves its member null.
#define MRM_BIND(name, result, args) name = reinterpret_cast<result(*) args>(dlsym(library, #name));
    MRM_BRIDGE_ENTRY_POINTS(MRM_BIND)
#undef MRM_BIND
    window = msgwin::createWindow([this](msgwin::Hwnd, uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
      // Bookmark and voice-change texts are copied while the notice is handled; other notices in
      // the range keep their lParam, and any message outside it is dropped.
      if (msg == kNoticeBookmark || msg == kNoticeVoiceChange)
        notices.push_back({msg, uint32_t(w), 0, reinterpret_cast<const char*>(l)});
      else if (msg >= kNoticeBookmark && msg <= kNoticeInputStreamEnd)
        notices.push_back({msg, uint32_t(w), l, {}});
      // Every message is answered with 0.
      return msgwin::Lresult(0);
    });
    // Init binds the bridge's notices to this window; a second Init with it is refused, as the
    // first test checks.
    ASSERT_EQ(Mrm_TTSInit(window), kOk);
  }
  void TearDown() override {
    // The bridge is cleaned up first, then its notice window goes, and only then is its code
    // freed.
    Mrm_TTSCleanup();
    msgwin::destroyWindow(window);
    core::freeLibrary(library);
  }

  // The text goes in by the address of its pointer; the fourth and fifth flags stay false, so the
  // text is never a file name and punctuation is not asked for. The stream number lands in a
  // throwaway when the caller gives no place for it.
  int32_t speak(const char* text, bool synchronous = false, int32_t* stream = nullptr, bool xml = false) {
    int32_t number = 0;
    return Mrm_TTSSpeak(&text, synchronous ? kTrue : kFalse, xml ? kTrue : kFalse, kFalse, kFalse,
                        stream ? stream : &number);
  }
  // The UTF-8 bytes live in a local array until fn returns, and fn gets the address of a pointer
  // to them.
  static int32_t withText(int32_t (*fn)(Text), const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    return fn(&p);
  }
  // The bridge may report done before the window has handled the last notice, so messages are
  // pumped for up to 200 rounds of 10 ms (about 2 s) until an input-stream end is the last one
  // recorded.
  void waitForEnd() {
    ASSERT_EQ(Mrm_TTSWaitUntilDone(-1), kOk);
    for (int i = 0; i < 200 && (notices.empty() || notices.back().msg != kNoticeInputStreamEnd); ++i)
      msgwin::waitMessage(10);
  }
  // A copy of the recorded notices in their order, with every notice of that message left out.
  std::vector<Notice> without(uint32_t msg) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.msg != msg) out.push_back(n);
    return out;
  }

// One function-pointer member per entry point, null until SetUp binds it.
#define MRM_DECLARE(name, result, args) result(*name) args = nullptr;
  MRM_BRIDGE_ENTRY_POINTS(MRM_DECLARE)
#undef MRM_DECLARE
  void* library = nullptr;
  msgwin::Hwnd window = 0;
  std::vector<Notice> notices;
};

// Counts the entry points that dlsym finds by name; 19 are expected.
TEST_F(SpeechBridge, ExportsTheNineteenEntryPoints) {
  int found = 0;
#define MRM_COUNT(name, result, args) found += dlsym(library, #name) != nullptr;
  MRM_BRIDGE_ENTRY_POINTS(MRM_COUNT)
#undef MRM_COUNT
  EXPECT_EQ(found, 19);
  EXPECT_EQ(Mrm_TTSInit(window), kEngineAlreadyInitialized);
}

TEST_F(SpeechBridge, AJobsNoticesReachTheWindowPacked) {
  ASSERT_EQ(withText(Mrm_TTSSavToWave, testmain::scratchPath("job.wav")), kOk);
  int32_t stream = 0;
  ASSERT_EQ(speak("Hi there.", false, &stream), kOk);
  Mrm_TTSResetSaveToWave();
  // The first job after Init gets stream number 1.
  EXPECT_EQ(stream, 1);
  waitForEnd();
  // Phonemes of 10 ms: h i t h e r e, each with its viseme; stream 1 in the top byte.
  // clang-format off
  const std::vector<Notice> expected = {
      {kNoticeInputStreamStart, 1,          0,          {}},
      {kNoticeSentenceBoundary, 0x00010009, 0,          {}},
      {kNoticeWordBoundary,     0x00010002, 0,          {}},
      {kNoticePhoneme,          0x000A001B, 0x0100001A, {}},
      {kNoticeViseme,           0x000A0006, 0x0100000C, {}},
      {kNoticePhoneme,          0x000A0029, 0x0100001B, {}},
      {kNoticeViseme,           0x000A0013, 0x01000006, {}},
      {kNoticeWordBoundary,     0x00010006, 3,          {}},
      {kNoticePhoneme,          0x000A001A, 0x01000029, {}},
      {kNoticeViseme,           0x000A000C, 0x01000013, {}},
      {kNoticePhoneme,          0x000A0015, 0x0100001A, {}},
      {kNoticeViseme,           0x000A0004, 0x0100000C, {}},
      {kNoticePhoneme,          0x000A0026, 0x01000015, {}},
      {kNoticeViseme,           0x000A000D, 0x01000004, {}},
      {kNoticePhoneme,          0x000A0015, 0x01000026, {}},
      {kNoticeViseme,           0x000A0004, 0x0100000D, {}},
      {kNoticePhoneme,          0x000A0000, 0x01000015, {}},
      {kNoticeViseme,           0x000A0000, 0x01000004, {}},
      {kNoticeInputStreamEnd,   1,          0,          {}},
  };
  // clang-format on
  EXPECT_EQ(without(kNoticeAudioLevel), expected);
  // Audio levels are left out of the exact comparison, but there must be some, each with 1 in
  // lParam and a level of at most 100 in wParam.
  EXPECT_GT(notices.size(), expected.size());
  for (const Notice& n : notices) {
    if (n.msg == kNoticeAudioLevel) {
      EXPECT_TRUE(n.l == 1 && n.w <= 100);
    }
  }
}

// XML text: the bookmark's low 16 bits carry its mark, 42 being 0x2A, and the voice change carries
// the chosen voice's token path as its text.
TEST_F(SpeechBridge, BookmarksAndVoiceChangesCarryTheirTexts) {
  ASSERT_EQ(withText(Mrm_TTSSavToWave, testmain::scratchPath("marks.wav")), kOk);
  ASSERT_EQ(
      speak("A <BOOKMARK MARK=\"42\"/>b <VOICE REQUIRED=\"Name=Bruno\">c</VOICE>", false, nullptr, true),
      kOk);
  Mrm_TTSResetSaveToWave();
  waitForEnd();
  std::vector<Notice> texts;
  for (const Notice& n : notices)
    if (n.msg == kNoticeBookmark || n.msg == kNoticeVoiceChange) texts.push_back(n);
  const std::string bruno = std::string(sapi::kCategoryVoices) + "\\Tokens\\FAKE_Bruno";
  EXPECT_EQ(texts, (std::vector<Notice>{{kNoticeBookmark, 0x0001002A, 0, "42"},
                                        {kNoticeVoiceChange, 0x00010000, 0, bruno}}));
}

// Pausing first lets Skip(2) act before any sentence is spoken, so only Three., starting at
// character 10, yields a word boundary.
TEST_F(SpeechBridge, SkipAndPunctuationReachTheVoice) {
  Mrm_TTSPause();
  ASSERT_EQ(speak("One. Two. Three."), kOk);
  EXPECT_EQ(Mrm_TTSSkip(2), kOk);
  Mrm_TTSResume();
  waitForEnd();
  std::vector<Notice> words;
  for (const Notice& n : notices)
    if (n.msg == kNoticeWordBoundary) words.push_back(n);
  EXPECT_EQ(words, (std::vector<Notice>{{kNoticeWordBoundary, 0x00010006, 10, {}}}));
  const char* text = "a, b";
  int32_t stream = 0;
  // A synchronous speak with the last flag set; the fake engine records that punctuation was asked
  // for.
  ASSERT_EQ(Mrm_TTSSpeak(&text, kTrue, kFalse, kFalse, kTrue, &stream), kOk);
  EXPECT_TRUE(sapi::fakeEngineTranscript().back().punctuation);
}

TEST_F(SpeechBridge, ARedirectedAsynchronousJobWritesAWholeWaveInTheChosenFormat) {
  const QString file = testmain::scratchPath("out.wav");
  ASSERT_EQ(withText(Mrm_TTSSetOutputFormat, "SPSF_11kHz16BitMono"), kOk);
  ASSERT_EQ(withText(Mrm_TTSSavToWave, file), kOk);
  // Redirecting alone makes no file at the path.
  EXPECT_FALSE(QFile::exists(file));
  ASSERT_EQ(speak("One two three."), kOk);
  Mrm_TTSResetSaveToWave();
  waitForEnd();
  QProcess soxi;
  // soxi -r prints the file's sample rate and soxi -s its sample count; waitForFinished fails when
  // soxi cannot be started.
  soxi.start("soxi", {"-r", file});
  ASSERT_TRUE(soxi.waitForFinished());
  EXPECT_EQ(soxi.readAllStandardOutput().trimmed(), "11025");
  soxi.start("soxi", {"-s", file});
  ASSERT_TRUE(soxi.waitForFinished());
  // 14 characters of the fake engine at 22050 Hz, resampled to 11025 Hz.
  EXPECT_NEAR(soxi.readAllStandardOutput().trimmed().toInt(), 14 * sapi::kFakeSamplesPerCharacter / 2, 8);
}

// Resetting before speaking drops the redirection, so the later speak writes no file.
TEST_F(SpeechBridge, ARedirectionWithoutASpeakCreatesNothing) {
  ASSERT_EQ(withText(Mrm_TTSSavToWave, testmain::scratchPath("none.wav")), kOk);
  Mrm_TTSResetSaveToWave();
  ASSERT_EQ(speak("Later."), kOk);
  waitForEnd();
  EXPECT_FALSE(QFile::exists(testmain::scratchPath("none.wav")));
}

// After 1 ms the first long job still speaks, so the wait answers kSFalse; Stop purges both jobs,
// so a wait of up to 60 s ends with kOk.
TEST_F(SpeechBridge, StopPurgesEveryJob) {
  ASSERT_EQ(speak("A long first text to speak on the device."), kOk);
  ASSERT_EQ(speak("And a second one."), kOk);
  EXPECT_EQ(Mrm_TTSWaitUntilDone(1), kSFalse);
  EXPECT_EQ(Mrm_TTSStop(), kOk);
  EXPECT_EQ(Mrm_TTSWaitUntilDone(60000), kOk);
}

TEST_F(SpeechBridge, EachCallersStopPauseAndLeavingActOnItsOwnJobsOnly) {
  auto setCaller = reinterpret_cast<void (*)(Window)>(dlsym(library, "Mrm_TTSSetCaller"));
  auto forgetCaller = reinterpret_cast<void (*)(Window)>(dlsym(library, "Mrm_TTSForgetCaller"));
  ASSERT_TRUE(setCaller && forgetCaller);
  auto streamNotices = [&](uint32_t stream) {
    std::vector<uint32_t> got;
    for (const Notice& n : notices)
      if ((n.msg == kNoticeInputStreamStart || n.msg == kNoticeInputStreamEnd) && n.w == stream)
        got.push_back(n.msg);
    return got;
  };
  const std::vector<uint32_t> startAndEnd = {kNoticeInputStreamStart, kNoticeInputStreamEnd};
  auto waitForEndOf = [&](uint32_t stream) {
    // Up to 6000 rounds of 10 ms, about 60 s, for the stream's start and end notices.
    for (int i = 0; i < 6000 && streamNotices(stream).size() < 2; ++i) msgwin::waitMessage(10);
    return streamNotices(stream);
  };
  // Caller 1 pauses before its job starts; caller 2's job is spoken meanwhile, and caller 1's
  // Stop ends its own job with both notices. Numbers stay unique across callers.
  int32_t first = 0, second = 0, third = 0;
  setCaller(1);
  Mrm_TTSPause();
  ASSERT_EQ(speak("A text that waits.", false, &first), kOk);
  setCaller(2);
  ASSERT_EQ(speak("Spoken.", false, &second), kOk);
  EXPECT_EQ(std::vector<int32_t>({first, second}), std::vector<int32_t>({1, 2}));
  EXPECT_EQ(waitForEndOf(2), startAndEnd);
  EXPECT_TRUE(streamNotices(1).empty());
  // Caller 2's status is done while caller 1's paused job still counts as speaking for caller 1.
  EXPECT_EQ(Mrm_TTSGetStatus(), sapi::SRSEDone);
  setCaller(1);
  EXPECT_EQ(Mrm_TTSGetStatus(), sapi::SRSEIsSpeaking);
  EXPECT_EQ(Mrm_TTSStop(), kOk);
  EXPECT_EQ(waitForEndOf(1), startAndEnd);
  // A caller that goes while paused leaves nothing paused for the others, and hears nothing more.
  Mrm_TTSPause();
  ASSERT_EQ(speak("Never heard.", false, &first), kOk);
  forgetCaller(1);
  setCaller(2);
  ASSERT_EQ(speak("Spoken again.", false, &third), kOk);
  EXPECT_EQ(waitForEndOf(uint32_t(third)), startAndEnd);
  // After forgetCaller, caller 1's paused job never sends a start or an end.
  EXPECT_TRUE(streamNotices(uint32_t(first)).empty());
}

TEST_F(SpeechBridge, BadInputGetsAClearCodeAndTouchesNothing) {
  // clang-format off
  EXPECT_EQ(Mrm_TTSSetVolume(101), kEInvalidArg);
  EXPECT_EQ(Mrm_TTSSetVolume(-1),  kEInvalidArg);
  EXPECT_EQ(Mrm_TTSSetVolume(100), kOk);
  EXPECT_EQ(Mrm_TTSSetRate(11),    kEInvalidArg);
  EXPECT_EQ(Mrm_TTSSetRate(-10),   kOk);
  EXPECT_EQ(Mrm_TTSSetPriority(3), kEInvalidArg);
  EXPECT_EQ(Mrm_TTSSetPriority(2), kOk);
  EXPECT_EQ(withText(Mrm_TTSSetOutputFormat, "SPSF_10kHz16BitMono"), kEInvalidArg);
  EXPECT_EQ(withText(Mrm_TTSChangeVoice, "HKEY_LOCAL_MACHINE\\Nothing"), kSpErrNotFound);
  // A missing folder and an empty file name both fail with kFileNotFound.
  EXPECT_EQ(withText(Mrm_TTSSavToWave, testmain::scratchPath("missing/out.wav")), kFileNotFound);
  EXPECT_EQ(withText(Mrm_TTSSavToWave, testmain::scratchPath("")), kFileNotFound);
  // clang-format on
  QFile notWave(testmain::scratchPath("text.wav"));
  ASSERT_TRUE(notWave.open(QIODevice::WriteOnly));
  notWave.write("plain text, not a RIFF file");
  notWave.close();
  // Bytes that are no RIFF file are refused as an unsupported format.
  EXPECT_EQ(withText(Mrm_TTSSpeakWave, notWave.fileName()), kSpErrUnsupportedFormat);
  // An empty text is accepted.
  EXPECT_EQ(speak(""), kOk);
  const char ansi[] = "caf\xE9";
  // 0xE9 alone is no valid UTF-8; the transcript shows the bytes spoken as café.
  ASSERT_EQ(speak(ansi, true), kOk);
  auto calls = sapi::fakeEngineTranscript();
  // Only the second speak reached the engine; the empty one made no engine call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, QString::fromUtf8("café"));
  // The failed redirection created no folder.
  EXPECT_FALSE(std::filesystem::exists(testmain::scratchPath("missing").toStdString()));
}

TEST_F(SpeechBridge, ATextFileIsReadAndSpokenAsText) {
  QFile file(testmain::scratchPath("in.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A UTF-16LE byte-order mark followed by "Hi" in UTF-16LE, 6 bytes in all.
  file.write(
      "\xFF\xFE"
      "H\0i\0",
      6);
  file.close();
  const QByteArray path = file.fileName().toUtf8();
  const char* p = path.constData();
  int32_t stream = 0;
  // The fourth flag set makes the text a path, whose file's contents are spoken.
  ASSERT_EQ(Mrm_TTSSpeak(&p, kTrue, kFalse, kTrue, kFalse, &stream), kOk);
  ASSERT_EQ(sapi::fakeEngineTranscript().size(), 1u);
  EXPECT_EQ(sapi::fakeEngineTranscript()[0].text, "Hi");
  const char* missing = "/nonexistent/in.txt";
  // A file that cannot be opened gets kUnableToReadInputFile.
  EXPECT_EQ(Mrm_TTSSpeak(&missing, kTrue, kFalse, kTrue, kFalse, &stream), kUnableToReadInputFile);
}

}  // namespace
}  // namespace mrm
