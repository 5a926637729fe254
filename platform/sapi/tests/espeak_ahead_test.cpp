// The engine speaks the text its caller expects next while the caller writes the last sound: what
// is heard never depends on the guess, and a worker lost to a guess fails no other text.
#include <QFile>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "child_processes.h"
#include "sapi/engine.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

using testing::EventLog;
using testing::pumpUntil;

struct Spoken {
  QByteArray sound;
  std::vector<std::string> words;  // "position length"
  bool failed = false;
};

// The live synthesis workers this process started.
std::vector<pid_t> workers() {
  return testmain::childProcesses("engine_worker");
}

class EspeakAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::EspeakNg);
    newVoice();
  }
  void newVoice() {
    voice = std::make_unique<SpVoice>();
    log = EventLog();
    log.attach(*voice);
    memory->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voice->setAudioOutputStream(memory));
  }
  // The next request goes to a worker of its own that has spoken nothing yet: the voice's worker
  // (and any spare) is found gone when the request is handed to it, and a new one takes its place.
  void startNewWorker() {
    const std::vector<pid_t> old = workers();
    for (pid_t pid : old) ::kill(pid, SIGKILL);
    for (pid_t pid : old) ASSERT_TRUE(pumpUntil([&] { return testmain::childEnded(pid); }));
  }
  Spoken say(const QString& text, long flags = SVSFIsXML) {
    memory->SetData({});
    log.events.clear();
    const long n = voice->Speak(text, flags);
    EXPECT_TRUE(pumpUntil([&] { return log.has("end " + std::to_string(n)); })) << text.toStdString();
    Spoken spoken;
    const auto data = memory->GetData();
    spoken.sound = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    const std::string prefix = "word " + std::to_string(n) + " ";
    for (const std::string& e : log.events)
      if (e.starts_with(prefix)) spoken.words.push_back(e.substr(prefix.size()));
    spoken.failed = voice->StreamFailed(n);
    return spoken;
  }

  std::shared_ptr<SpMemoryStream> memory = std::make_shared<SpMemoryStream>();
  std::unique_ptr<SpVoice> voice;
  EventLog log;
};

// The engine's voice moves on from one text to the next (its tremble goes on where it left off):
// a sound repeats byte for byte only when everything before it was spoken alike by a new worker.
TEST_F(EspeakAheadTest, ATextGuessedRightSoundsByteForByteAsWithoutTheGuess) {
  struct Line {
    QString text;
    long flags;
  };
  const std::vector<Line> lines = {
      {"The first line of the page.", SVSFIsXML},
      // Its tag stays in force: the next line's guess is made with it.
      {R"(A second line, <RATE ABSSPEED="4"/>faster.)", SVSFIsXML | SVSFPersistXML},
      {"The third line keeps the speed.", SVSFIsXML},
      {"And the last line.", SVSFIsXML},
  };
  const auto speakAll = [&](bool guessing) {
    newVoice();
    startNewWorker();
    std::vector<Spoken> spoken;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (guessing && i + 1 < lines.size()) voice->expectSpeak(lines[i + 1].text, lines[i + 1].flags);
      spoken.push_back(say(lines[i].text, lines[i].flags));
    }
    return spoken;
  };
  const std::vector<Spoken> guessed = speakAll(true);
  const std::vector<Spoken> plain = speakAll(false);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text.toStdString());
    EXPECT_FALSE(guessed[i].failed);
    EXPECT_GT(guessed[i].sound.size(), 11025);
    EXPECT_TRUE(guessed[i].sound == plain[i].sound);
    EXPECT_EQ(guessed[i].words, plain[i].words);
  }
}

// A guess that does not come true is dropped: the text given is spoken, with the settings of the
// moment it is given.
TEST_F(EspeakAheadTest, AWrongGuessSpeaksWhatIsGiven) {
  const QString given = "The line that really comes next.";
  const Spoken alone = say(given);
  voice->setRate(4);
  const Spoken faster = say(given);
  voice->setRate(0);
  const struct {
    const char* what;
    QString guess;
    long rate;  // set after the guess
    const Spoken& like;
  } cases[] = {
      {"another text", "Something nobody will say.", 0, alone},
      {"the rate changed after the guess", given, 4, faster},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    voice->setRate(0);
    voice->expectSpeak(c.guess, SVSFIsXML);
    ASSERT_FALSE(say("A line before it.").failed);
    voice->setRate(c.rate);
    const Spoken next = say(given);
    EXPECT_FALSE(next.failed);
    EXPECT_EQ(next.words, c.like.words);
    EXPECT_NEAR(double(next.sound.size()), double(c.like.sound.size()), 0.03 * double(c.like.sound.size()));
  }
}

// A worker waits for its next request: its guess is spoken (to its end, or not at all). A process
// at work is running or runnable; one that waits for its socket sleeps.
bool workersWaiting() {
  for (pid_t pid : workers()) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    if (line.mid(line.lastIndexOf(')') + 2, 1) != "S") return false;
  }
  return true;
}

// A guess that does not come true leaves the sound of what follows as it would be anyway, whether
// the next request comes while the guess is being spoken or after it was spoken whole.
TEST_F(EspeakAheadTest, AWrongGuessChangesNothingThatFollowsWhateverItsTiming) {
  QString guess;
  for (int i = 0; i < 40; ++i)
    guess += "A long guess that does not come true, spoken sentence after sentence. ";
  const std::vector<QString> following = {"The line that comes instead.", "And one more line after it."};
  const auto speakAfterTheGuess = [&](bool waitForTheGuess) {
    newVoice();
    startNewWorker();
    voice->expectSpeak(guess, SVSFIsXML);
    EXPECT_FALSE(say("The line before the guess.").failed);
    // Twice in a row, so that a worker between two pieces of its work is not taken for a waiting one.
    if (waitForTheGuess) {
      EXPECT_TRUE(pumpUntil([] { return workersWaiting() && workersWaiting(); }));
    }
    std::vector<QByteArray> sounds;
    for (const QString& line : following) sounds.push_back(say(line).sound);
    return sounds;
  };
  const std::vector<QByteArray> atOnce = speakAfterTheGuess(false);
  const std::vector<QByteArray> afterIt = speakAfterTheGuess(true);
  for (size_t i = 0; i < following.size(); ++i) {
    SCOPED_TRACE(following[i].toStdString());
    EXPECT_GT(atOnce[i].size(), 11025);
    EXPECT_TRUE(atOnce[i] == afterIt[i]);
  }
}

// A worker killed after a line, while it speaks the guess of the next, is found gone when the next
// text is handed to it: that text, guessed or not, goes to a new worker and is spoken, and so is
// the one after it.
TEST_F(EspeakAheadTest, AWorkerLostWhileSpeakingAGuessIsReplacedForTheNextText) {
  const QString guess = "The line that was guessed.";
  for (const QString& next : {guess, QString("A line nobody guessed.")}) {
    SCOPED_TRACE(next.toStdString());
    voice->expectSpeak(guess, SVSFIsXML);
    ASSERT_FALSE(say("The first line.").failed);
    const std::vector<pid_t> running = workers();
    ASSERT_FALSE(running.empty());
    for (pid_t pid : running) ::kill(pid, SIGKILL);
    for (pid_t pid : running) ASSERT_TRUE(pumpUntil([&] { return testmain::childEnded(pid); }));
    const Spoken spoken = say(next);
    EXPECT_FALSE(spoken.failed);
    EXPECT_FALSE(spoken.sound.isEmpty());
    const Spoken after = say("The voice speaks on.");
    EXPECT_FALSE(after.failed);
    EXPECT_FALSE(after.sound.isEmpty());
  }
}

}  // namespace
}  // namespace sapi
