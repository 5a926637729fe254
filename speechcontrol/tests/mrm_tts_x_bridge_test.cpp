// The control as a container uses it, with the real bridge beside it, on the fake engine and the
// null speaker (which plays at real-time pace): outputs replaced while it speaks, a stop after a
// pause, the container releasing the control inside its own events (also in the middle of a long
// job, with espeak-ng), two controls each speaking with its settings, and the registry store a
// start reads.
// Every case runs under a watchdog: a deadlock fails it instead of hanging the suite.
#include <file_reads.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "audio/wav_file.h"
#include "com/bstr.h"
#include "com/property_bag.h"
#include "forms/dialogs.h"
#include "hang_watchdog.h"
#include "mrm_tts_x_support.h"
#include "msgwin/msgwin.h"
#include "qt_scratch_files.h"
#include "registry/registry_store.h"
#include "sapi/engine.h"

namespace mrm {
namespace {

using namespace com;
using testing::adviseSink;
using testing::createControlObject;
using testing::RecordingSink;
using testmain::HangWatchdog;
using testmain::scratchPath;

constexpr int kLimitMs = 30000;

bool pumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < kLimitMs / 10 && !done(); ++i) msgwin::waitMessage(10);
  return done();
}

bool heard(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// A control whose one reference is the container's, its events going to `sink`.
IMrmTTSX* heldByTheContainerOnly(RecordingSink& sink) {
  auto created = createControlObject();
  IMrmTTSX* control = created.get();
  control->AddRef();  // the container's only reference, once `created` lets go
  created.reset();
  adviseSink(control, sink);
  return control;
}

class ControlOnTheBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    sapi::clearFakeEngineTranscript();
    CoInitialize(nullptr);
  }
  void TearDown() override { CoUninitialize(); }

  // Speaks the text (to the control's output) and waits for the stream's end; answers its number.
  static int32_t speakAndWait(IMrmTTSX* control, RecordingSink& sink, const char* text) {
    control->put_Text(Bstr(text).get());
    int32_t stream = 0, value = -1;
    EXPECT_EQ(control->SpeakPlus(&stream, &value), S_OK);
    EXPECT_EQ(value, 0);
    const std::string end = "OnInputStreamEnd " + std::to_string(stream);
    std::vector<std::string> events;
    EXPECT_TRUE(pumpUntil([&] {
      for (auto& e : sink.take()) events.push_back(e);
      return heard(events, end);
    })) << text;
    return stream;
  }

  forms::ScriptedDialogs dialogs;
};

// 200 characters: two seconds of sound, still playing when the first word is heard.
const char* const kLongText =
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
    "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five";

TEST_F(ControlOnTheBridge, ReplacingTheOutputWhileSpeakingNeitherHangsNorLosesTheEnd) {
  struct Trigger {
    const char* name;
    std::function<void(IMrmTTSX* speaking, IMrmTTSX* other)> run;
  };
  const Trigger triggers[] = {
      {"another control's first use: put Volume", [](IMrmTTSX*, IMrmTTSX* other) { other->put_Volume(70); }},
      {"another control's first use: put OutputFormat",
       [](IMrmTTSX*, IMrmTTSX* other) { other->put_OutputFormat(35); }},
      {"put Port to the current value",
       [](IMrmTTSX* speaking, IMrmTTSX*) {
         Bstr port;
         speaking->get_Port(port.out());
         speaking->put_Port(port.get());
       }},
      {"a changed OutputFormat", [](IMrmTTSX* speaking, IMrmTTSX*) { speaking->put_OutputFormat(20); }},
      {"a saved property bag loaded",
       [](IMrmTTSX* speaking, IMrmTTSX* other) {
         other->put_OutputFormat(35);
         other->put_Rate(4);
         PropertyBag* bag = PropertyBag::create();
         ComPtr<IPersistPropertyBag> from, into;
         other->QueryInterface(IID_IPersistPropertyBag, from.out());
         speaking->QueryInterface(IID_IPersistPropertyBag, into.out());
         EXPECT_EQ(from->Save(bag, 1, 1), S_OK);
         EXPECT_EQ(into->Load(bag, nullptr), S_OK);
         bag->Release();
       }},
  };
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    HangWatchdog watchdog(std::string("replacing the output: ") + trigger.name);
    RecordingSink sink;
    auto speaking = createControlObject();
    auto other = createControlObject();
    adviseSink(speaking.get(), sink);
    speaking->put_Text(Bstr(kLongText).get());
    int32_t stream = 0, value = -1;
    ASSERT_EQ(speaking->SpeakPlus(&stream, &value), S_OK);
    ASSERT_EQ(value, 0);
    std::vector<std::string> events;
    auto collect = [&] {
      for (auto& e : sink.take()) events.push_back(e);
    };
    ASSERT_TRUE(pumpUntil([&] {
      collect();
      return heard(events, "OnWordBoundary " + std::to_string(stream) + " 3 4");
    }));
    trigger.run(speaking.get(), other.get());
    EXPECT_EQ(speaking->WaitUntilDone(kLimitMs, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(pumpUntil([&] {
      collect();
      return heard(events, "OnInputStreamEnd " + std::to_string(stream));
    }));
    EXPECT_EQ(events.back(), "OnInputStreamEnd " + std::to_string(stream));
    // The engine goes on: the next speak ends as well, and Stop answers.
    speakAndWait(speaking.get(), sink, "again");
    EXPECT_EQ(speaking->Stop(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
}

TEST_F(ControlOnTheBridge, TheContainerMayReleaseTheLastControlInsideItsEvent) {
  for (DISPID event : {kOnInputStreamEnd, kOnWordBoundary}) {
    SCOPED_TRACE(event);
    HangWatchdog watchdog("a release inside an event");
    RecordingSink sink;
    IMrmTTSX* control = heldByTheContainerOnly(sink);
    sink.onEvent = [&](DISPID member, DISPPARAMS&) {
      if (member != event || !control) return;
      std::exchange(control, nullptr)->Release();
    };
    control->put_Text(Bstr("Hello there, release me.").get());
    int32_t stream = 0, value = -1;
    ASSERT_EQ(control->SpeakPlus(&stream, &value), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !control && serverModule().canUnloadNow() == S_OK; }));
    // The engine binding went with its last control; a new control loads it again and speaks.
    RecordingSink next;
    auto again = createControlObject();
    adviseSink(again.get(), next);
    speakAndWait(again.get(), next, "Still here.");
  }
}

// A control paused, then stopped, speaks its next job: the stop ended the pause with the jobs it
// purged, however many pauses there were and whatever the job's output.
TEST_F(ControlOnTheBridge, AStopEndsThePauseAndTheNextSpeakSpeaks) {
  // clang-format off
  const struct { const char* name; bool toWave; bool whileSpeaking; int pauses; } cases[] = {
      {"a WAV job paused while it speaks",       true,  true,  1},
      {"the device paused while it speaks",      false, true,  1},
      {"a WAV control paused twice, idle",       true,  false, 2},
      {"the device paused twice while it speaks", false, true, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HangWatchdog watchdog(std::string("pause, stop and speak: ") + c.name);
    RecordingSink sink;
    auto control = createControlObject();
    adviseSink(control.get(), sink);
    const QString wave = scratchPath("after-stop.wav");
    QFile::remove(wave);
    if (c.toWave) {
      control->put_Output(1);
      control->put_WaveFile(Bstr(wave.toStdString()).get());
    }
    int32_t stream = 0, value = -1;
    std::vector<std::string> events;
    if (c.whileSpeaking) {
      control->put_Text(Bstr(kLongText).get());
      ASSERT_EQ(control->SpeakPlus(&stream, &value), S_OK);
      ASSERT_TRUE(pumpUntil([&] {
        for (auto& e : sink.take()) events.push_back(e);
        return heard(events, "OnWordBoundary " + std::to_string(stream) + " 3 4");
      }));
    }
    for (int i = 0; i < c.pauses; ++i) EXPECT_EQ(control->Pause(&value), S_OK);
    EXPECT_EQ(control->Stop(&value), S_OK);
    speakAndWait(control.get(), sink, "Spoken after the stop.");
    EXPECT_EQ(control->WaitUntilDone(kLimitMs, &value), S_OK);
    EXPECT_EQ(value, 0);
    if (c.toWave) {
      EXPECT_GT(QFileInfo(wave).size(), 44);
    }
  }
}

// A text long enough to keep the engine busy for hours, with a bookmark before each sentence.
QString markedBook() {
  QString text;
  for (int n = 0; text.size() < (8 << 20); ++n)
    text += QString("<bookmark mark=\"%1\"/>Sentence %1 of a book that goes on for hours. ").arg(n);
  return text;
}

// A container releases its only reference to a control inside the control's word or bookmark event,
// and goes on in that event with another control of the same voice, which speaks and is waited for:
// the released control's job stops at once, as for a release from outside. The engine's worker is
// free for the other control, the old WAV stays byte for byte and no temporary file is left.
TEST_F(ControlOnTheBridge, ReleasedInsideItsOwnEventAControlStopsItsJobAtOnce) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  const QString book = markedBook();
  const QString folder = scratchPath("released/");
  QDir().mkpath(folder);
  const QString wave = folder + "book.wav";
  const QByteArray old = "an old file that a job cut short leaves as it was";
  for (DISPID event : {kOnWordBoundary, kOnBookMark}) {
    SCOPED_TRACE(event);
    HangWatchdog watchdog("a release inside an event of a long job", std::chrono::seconds(120));
    ASSERT_TRUE(testmain::writeAll(wave, old));
    auto other = createControlObject();
    other->put_Output(1);
    other->put_WaveFile(Bstr((folder + "other.wav").toStdString()).get());
    other->put_Text(Bstr("Another control speaks at once.").get());
    RecordingSink sink;
    IMrmTTSX* control = heldByTheContainerOnly(sink);
    const auto temporaryFiles = [&] {
      return QDir(folder).entryList({"book.wav.tmp.*"}, QDir::Files).join(' ').toStdString();
    };
    int seen = 0, otherSpoke = -1, otherDone = -1;
    std::string leftAtRelease;
    sink.onEvent = [&](DISPID member, DISPPARAMS&) {
      if (member != event || !control || ++seen != 3) return;
      std::exchange(control, nullptr)->Release();
      // A release from outside drops the job's temporary file before it returns.
      leftAtRelease = temporaryFiles();
      int32_t stream = 0;
      other->SpeakPlus(&stream, &otherSpoke);
      other->WaitUntilDone(kLimitMs, &otherDone);
    };
    control->put_Output(1);
    control->put_WaveFile(Bstr(wave.toStdString()).get());
    control->put_XMLTags(true);
    control->put_Text(Bstr(book.toStdString()).get());
    int32_t stream = 0, value = -1;
    ASSERT_EQ(control->SpeakPlus(&stream, &value), S_OK);
    ASSERT_EQ(value, 0);
    ASSERT_TRUE(pumpUntil([&] { return !control; }));
    EXPECT_EQ(leftAtRelease, "") << "the job went on after its control was released";
    EXPECT_EQ(otherSpoke, 0);
    EXPECT_EQ(otherDone, 0) << "the other control's job waited for the released one's";
    EXPECT_TRUE(pumpUntil([&] { return temporaryFiles().empty(); }));
    EXPECT_EQ(testmain::readAll(wave), old);
  }
}

// The settings a control speaks with: what its WAV file and the engine's calls show.
struct Spoken {
  int sampleRate;
  int channels;
  long rate;
  QString voice;
};

Spoken spokenInto(const QString& wave, const char* text) {
  Spoken s{};
  if (auto info = audio::readWavHeader(wave.toStdString())) {
    s.sampleRate = info->format.sampleRate;
    s.channels = info->format.channels;
  }
  for (const auto& call : sapi::fakeEngineTranscript())
    if (call.text == text) {
      s.rate = call.rate;
      s.voice = call.voiceName;
    }
  return s;
}

TEST_F(ControlOnTheBridge, EachControlSpeaksWithItsOwnSettingsWhateverTheOtherDidLast) {
  struct Call {
    const char* name;
    std::function<void(IMrmTTSX*)> run;
  };
  int32_t value = 0;
  const Call calls[] = {
      {"put Volume", [&](IMrmTTSX* a) { a->put_Volume(30); }},
      {"put Voice", [&](IMrmTTSX* a) { a->put_Voice(Bstr("Fake voice Anna").get()); }},
      {"WaitUntilDone", [&](IMrmTTSX* a) { a->WaitUntilDone(1000, &value); }},
      {"Stop", [&](IMrmTTSX* a) { a->Stop(&value); }},
      {"nothing", [](IMrmTTSX*) {}},
  };
  HangWatchdog watchdog("two controls speaking in turn");
  RecordingSink sinkA, sinkB;
  auto a = createControlObject();
  auto b = createControlObject();
  adviseSink(a.get(), sinkA);
  adviseSink(b.get(), sinkB);
  const QString waveA = scratchPath("a.wav"), waveB = scratchPath("b.wav");
  a->put_Output(1);
  a->put_WaveFile(Bstr(waveA.toStdString()).get());
  a->put_Rate(3);  // OutputFormat 6 (11 kHz 16-bit mono) and the first voice of language 409
  b->put_Output(1);
  b->put_WaveFile(Bstr(waveB.toStdString()).get());
  b->put_Language(Bstr("410").get());
  b->put_Voice(Bstr("Fake voice Bruno").get());
  b->put_OutputFormat(35);  // 48 kHz 16-bit stereo
  b->put_Rate(-4);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    sapi::clearFakeEngineTranscript();
    speakAndWait(b.get(), sinkB, "Bravo");
    call.run(a.get());
    speakAndWait(a.get(), sinkA, "Alpha");
    const Spoken byA = spokenInto(waveA, "Alpha"), byB = spokenInto(waveB, "Bravo");
    EXPECT_EQ(byA.sampleRate, 11025);
    EXPECT_EQ(byA.channels, 1);
    EXPECT_EQ(byA.rate, 3);
    EXPECT_EQ(byA.voice, "Anna");
    EXPECT_EQ(byB.sampleRate, 48000);
    EXPECT_EQ(byB.channels, 2);
    EXPECT_EQ(byB.rate, -4);
    EXPECT_EQ(byB.voice, "Bruno");
  }
}

// A start asks the store for dozens of keys (the control's class, the voices, the devices): it
// reads the file once, and on a store that already holds all it needs it leaves the file as it was.
TEST_F(ControlOnTheBridge, AStartReadsTheStoreOnceAndLeavesItAsItWas) {
  HangWatchdog watchdog("starts of the control");
  {
    auto first = createControlObject();  // installs what a first start installs
    ASSERT_TRUE(first);
    EXPECT_EQ(first->put_Volume(100), S_OK);  // reaches the engine
  }
  registry::RegistryStore& store = registry::RegistryStore::user();
  // Every read of a store this large shows in the bytes the process reads.
  const std::string padding(size_t(4) << 20, 'p');
  const std::string padded = "HKEY_CURRENT_USER\\Software\\StorePadding";
  ASSERT_TRUE(store.createKey(padded));
  ASSERT_TRUE(store.setString(padded, "", padding));
  testmain::waitPastLastChange(store.file());
  struct stat before {};
  ASSERT_EQ(::stat(store.file().c_str(), &before), 0);
  const uint64_t readBefore = testmain::bytesReadSoFar();
  {
    auto control = createControlObject();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->put_Volume(50), S_OK);
  }
  EXPECT_LT(testmain::bytesReadSoFar() - readBefore, 2 * padding.size())
      << "the store was read more than once";
  struct stat after {};
  ASSERT_EQ(::stat(store.file().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the store was replaced";
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(store.deleteTree(padded));
}

}  // namespace
}  // namespace mrm
