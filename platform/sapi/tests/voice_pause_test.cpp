// Pausing a voice that writes a file, with the real engine: the paused stream holds a few seconds
// of sound at most, whatever its text's length, holds up no other voice (also not one that pauses
// exactly between its look at the pause and its write), and goes on after Resume as if never paused.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "sapi/engine.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::pumpUntil;
using testing::scratchFile;

constexpr int kLimitMs = 120000;

// A book as users feed one: paragraphs of sentences short and long, an empty line between
// paragraphs, CR LF line ends; at least `characters` long.
QString bookText(int characters) {
  const char* const sentences[] = {
      "The rain had stopped by the time the ferry reached the far shore.",
      "She counted the lamps along the quay, one by one, and lost count at forty.",
      "Nobody answered.",
      "In the morning the town was quiet, the shutters closed, the market empty, and the only sound was the "
      "sea against the harbour wall, patient and slow, as it had been for a thousand years before anyone "
      "thought to build a wall there at all, or to give the town a name, or to write any of it down.",
      "He wrote the letter twice; the second time he left out the part about the garden.",
      "Chapter 12 begins on page 214, after the map.",
  };
  QString text;
  for (int n = 0; text.size() < characters; ++n) {
    text += QString::fromUtf8(sentences[n % std::size(sentences)]);
    text += n % 4 == 3 ? "\r\n\r\n" : " ";
  }
  return text;
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process's resident memory now and at its peak since the last resetPeak(), in kB.
struct Resident {
  long now = 0, peak = 0;
};
Resident resident() {
  std::ifstream status("/proc/self/status");
  std::string key;
  Resident r;
  while (status >> key) {
    if (key == "VmRSS:") status >> r.now;
    if (key == "VmHWM:") status >> r.peak;
    status.ignore(256, '\n');
  }
  return r;
}
void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::shared_ptr<SpFileStream> wavFile(const std::filesystem::path& path) {
  auto file = std::make_shared<SpFileStream>();
  file->Format.Type = audio::kFormat22kHz16BitMono;
  EXPECT_TRUE(file->Open(QString::fromStdString(path.string()), SSFMCreateForWrite));
  return file;
}

// Another voice with `token` speaks a sentence whole while the paused one waits: false when it
// could not within the limit.
bool anotherVoiceSpeaks(const SpObjectToken& token) {
  SpVoice other;
  EXPECT_TRUE(other.setVoice(token));
  auto memory = std::make_shared<SpMemoryStream>();
  memory->Format.Type = audio::kFormat22kHz16BitMono;
  other.setAudioOutputStream(memory);
  const long n = other.Speak("Another voice speaks meanwhile.", SVSFlagsAsync);
  const bool spoken = pumpUntil([&] { return other.StreamDone(n); }, kLimitMs);
  other.Speak(QString(), SVSFPurgeBeforeSpeak);
  return spoken && !memory->GetData().empty();
}

// A voice of another language than `voice`'s: another engine voice, spoken by another worker.
SpObjectToken anotherEngineVoice(const SpVoice& voice) {
  for (const SpObjectToken& t : voice.GetVoices())
    if (t.GetAttribute("Language") != voice.Voice().GetAttribute("Language")) return t;
  return {};
}

class VoicePause : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::EspeakNg);
  }
  void TearDown() override { setUnpausedWriteHookForTests(nullptr); }
};

// What one stream of a book into a WAV file showed: the file, how many words were heard, whether
// words came while the stream was still being written after a Resume, and the host's peak.
struct BookRun {
  std::string wav;
  int words = 0;
  bool wordsAfterResumeWhileWriting = false;
  long peakKb = 0;
};

BookRun speakBook(const QString& text, const std::filesystem::path& path, int pauseAtWord) {
  SpVoice voice;
  BookRun run;
  long stream = 0;
  bool resumed = false, ended = false;
  int pausedAt = -1;
  QObject::connect(&voice, &SpVoice::EndStream, [&](long, qint64) { ended = true; });
  QObject::connect(&voice, &SpVoice::Word, [&](long, qint64, long, long) {
    if (++run.words == pauseAtWord) {
      voice.Pause();
      pausedAt = run.words;
    }
    if (resumed && !voice.StreamDone(stream)) run.wordsAfterResumeWhileWriting = true;
  });
  voice.setAudioOutputStream(wavFile(path));
  resetPeak();
  const long before = resident().now;
  stream = voice.Speak(text, SVSFlagsAsync);
  if (pauseAtWord > 0) {
    EXPECT_TRUE(pumpUntil([&] { return pausedAt > 0; }, kLimitMs));
    // Paused as long as a control of another language takes to speak a sentence. (One of the same
    // engine voice would be spoken by this stream's worker, whose later sound depends on it.)
    EXPECT_TRUE(anotherVoiceSpeaks(anotherEngineVoice(voice)));
    resumed = true;
    voice.Resume();
  }
  // The end event comes after the stream's last word event.
  EXPECT_TRUE(pumpUntil([&] { return ended; }, 10 * kLimitMs));
  run.peakKb = resident().peak - before;
  voice.setAudioOutputStream(std::make_shared<SpMemoryStream>());
  run.wav = fileBytes(path);
  return run;
}

// An hour's text: paused at word 200, it is written byte for byte as without the
// pause, its words go on as the file grows, and the host's peak stays that of the unpaused run.
TEST_F(VoicePause, APausedHourOfTextHoldsAFewSecondsOfSoundAndGoesOnAsIfNeverPaused) {
  const QString text = bookText(55000);
  const BookRun plain = speakBook(text, scratchFile("plain.wav"), 0);
  const BookRun paused = speakBook(text, scratchFile("paused.wav"), 200);
  ASSERT_GT(plain.wav.size(), size_t(100) << 20) << "an hour of sound at 22 kHz";
  EXPECT_TRUE(paused.wav == plain.wav) << paused.wav.size() << " bytes against " << plain.wav.size();
  EXPECT_EQ(paused.words, plain.words);
  EXPECT_TRUE(paused.wordsAfterResumeWhileWriting);
  EXPECT_LT(paused.peakKb, plain.peakKb + 4 * 1024) << "kB at the peak, against " << plain.peakKb;
}

// A text too long to finish: however long it stays paused, what it holds does not grow, the other
// controls of its voice speak meanwhile, and after Resume its words come again.
TEST_F(VoicePause, APausedLongTextHoldsNoMoreTheLongerItWaits) {
  const QString text = bookText(10 << 20);
  SpVoice voice;
  int words = 0;
  QObject::connect(&voice, &SpVoice::Word, [&](long, qint64, long, long) {
    if (++words == 211) voice.Pause();
  });
  voice.setAudioOutputStream(wavFile(scratchFile("long.wav")));
  voice.Speak(text, SVSFlagsAsync);
  ASSERT_TRUE(pumpUntil([&] { return words >= 211; }, kLimitMs));
  const long atPause = resident().now;
  resetPeak();
  // Every sentence another control speaks is time the paused one waits.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(anotherVoiceSpeaks(voice.Voice())) << i;
  EXPECT_LT(resident().peak - atPause, 4 * 1024) << "kB more while paused";
  const int heard = words;
  voice.Resume();
  EXPECT_TRUE(pumpUntil([&] { return words > heard + 100; }, kLimitMs));
  voice.Speak(QString(), SVSFPurgeBeforeSpeak);
}

// A Pause that comes just after the voice found itself not paused, before it writes: the stream
// still waits outside the engine, and every other voice, of its engine voice or another, speaks.
TEST_F(VoicePause, APauseBetweenTheLookAndTheWriteHoldsUpNoOtherVoice) {
  SpVoice probe;
  const struct {
    const char* name;
    SpObjectToken other;
  } cases[] = {{"the same engine voice", probe.Voice()}, {"another engine voice", anotherEngineVoice(probe)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.other.isNull());
    SpVoice voice;
    std::atomic<int> writes{0};
    setUnpausedWriteHookForTests([&](SpVoice* writing) {
      if (writing == &voice && ++writes == 20) voice.Pause();
    });
    voice.setAudioOutputStream(wavFile(scratchFile("raced.wav")));
    const long n = voice.Speak(bookText(20000), SVSFlagsAsync);
    ASSERT_TRUE(pumpUntil([&] { return writes >= 20; }, kLimitMs));
    EXPECT_TRUE(anotherVoiceSpeaks(c.other));
    EXPECT_FALSE(voice.StreamDone(n));
    voice.Resume();
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    setUnpausedWriteHookForTests(nullptr);
  }
}

}  // namespace
}  // namespace sapi
