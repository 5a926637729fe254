#include "encoder/mp3_encoder_pool.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <audio/wav_file.h>
#include <scoped_environment.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tests/outside_program_fakes.h"

namespace {

using namespace outside_program_fakes;
using Mp3Encoder::EncodeEnd;
using Mp3Encoder::EncodeJob;
using Mp3Encoder::EncoderPool;
using Mp3Encoder::EncodingProgress;

// Encoders that log their start, wait for a gate file, log their end and exit with the status
// named by their ID3 title ("1_..." fails with 1).
class EncoderPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeRecordingProgram(folder, QStringLiteral("lame"), R"(
      for a; do [ "$last" = --tt ] && title=$a; last=$a; done
      echo "start $title" >> "$0.log"
      while [ ! -e "$0.gate" ]; do sleep 0.01; done
      echo "end $title" >> "$0.log"
      exit "${title%%_*}")");
  }

  void add(const char* title) {
    pool.add({0, QString::fromLatin1(title), QStringLiteral("credit"), QStringLiteral("in.wav"),
              QStringLiteral("out.mp3")},
             KelStartProgram::Priority::Normal);
  }
  // Processes events until the log holds `lines` lines or `timeoutMs` passed (by default a limit
  // only a fault reaches).
  QByteArray logAfter(int lines, int timeoutMs = 60000) {
    QElapsedTimer since;
    since.start();
    while (testmain::readAll(lame + ".log").count('\n') < lines && since.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return testmain::readAll(lame + ".log");
  }
  void openGate() { QFile(lame + ".gate").open(QIODevice::WriteOnly); }

  QString folder = freshFolder(QStringLiteral("encoders"));
  QString lame = folder + QStringLiteral("/lame");
  ScopedEnvironment programDir{"ORABEL_PROGRAM_DIR", folder};
  std::vector<std::string> ends;
  EncoderPool pool{[this](const EncodeJob& job, EncodeEnd end) {
                     ends.push_back(job.title.toStdString() + " " + std::to_string(int(end)));
                   },
                   2};
};

TEST_F(EncoderPoolTest, RunsAtMostItsNumberAtOnceTheOthersInTurn) {
  for (const char* title : {"0_a", "1_b", "0_c", "0_d"}) add(title);
  EXPECT_TRUE(pool.busy());
  const QByteArray started = logAfter(2);
  EXPECT_TRUE(started.contains("start 0_a") && started.contains("start 1_b")) << started.constData();
  EXPECT_EQ(logAfter(3, 200), started) << "the first two run, the others wait";
  EXPECT_TRUE(ends.empty());
  openGate();
  pool.waitForAll({});
  EXPECT_FALSE(pool.busy());
  const QByteArray log = testmain::readAll(lame + ".log");
  EXPECT_EQ(log.count("start"), 4);
  EXPECT_LT(log.indexOf("end"), log.indexOf("start 0_c")) << "the third waits for a free place";
  std::sort(ends.begin(), ends.end());
  const int ok = int(EncodeEnd::Succeeded), failed = int(EncodeEnd::Failed);
  EXPECT_EQ(ends, (std::vector<std::string>{"0_a " + std::to_string(ok), "0_c " + std::to_string(ok),
                                            "0_d " + std::to_string(ok), "1_b " + std::to_string(failed)}));
}

TEST_F(EncoderPoolTest, StopEndsTheRunningAndCancelsTheWaiting) {
  for (const char* title : {"0_a", "0_b", "0_c"}) add(title);
  logAfter(2);
  int asked = 0;
  pool.waitForAll([&] { return ++asked == 2; });
  EXPECT_FALSE(pool.busy());
  EXPECT_EQ(ends, (std::vector<std::string>{"0_a " + std::to_string(int(EncodeEnd::Stopped)),
                                            "0_b " + std::to_string(int(EncodeEnd::Stopped)),
                                            "0_c " + std::to_string(int(EncodeEnd::Cancelled))}));
  openGate();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_FALSE(testmain::readAll(lame + ".log").contains("end")) << "a stopped encoder never goes on";
}

TEST_F(EncoderPoolTest, AMissingEncoderEndsEachJobAtOnce) {
  QFile::remove(lame);
  ScopedEnvironment path("PATH", folder);
  add("0_a");
  add("0_b");
  EXPECT_FALSE(pool.busy());
  const std::string notStarted = std::to_string(int(EncodeEnd::NotStarted));
  EXPECT_EQ(ends, (std::vector<std::string>{"0_a " + notStarted, "0_b " + notStarted}));
}

// Encoders that write a real progress line at the percentage named by their title and wait for
// the gate: the pool tells the parts left and the percentage over all of them.
TEST_F(EncoderPoolTest, TellsHowFarTheEncodersHaveComeByTheirOwnProgressLines) {
  writeRecordingProgram(folder, QStringLiteral("lame"), R"(
      for a; do [ "$last" = --tt ] && title=$a; last=$a; done
      printf '%s\r' "     0/2299   ( 0%)|    0:00/    0:00|    0:00/    0:00|   0.0000x|    0:00 " >&2
      printf '%s\r' "  1100/2299   ($title%)|    0:00/    0:01|    0:02/    0:06|   45.571x|    0:03 " >&2
      while [ ! -e "$0.gate" ]; do sleep 0.01; done)");
  for (const char* title : {"25", "75", "50"}) add(title);
  std::vector<EncodingProgress> told;
  QElapsedTimer since;
  since.start();
  // Two run, one waits: (25 + 75 + 0) / 3 once both have written their lines.
  const EncodingProgress bothWritten{3, 33};
  pool.waitForAll([&] { return since.elapsed() > 60000; },
                  [&](const EncodingProgress& progress) {
                    told.push_back(progress);
                    if (progress == bothWritten) openGate();
                  });
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front().partsLeft, 3);
  EXPECT_NE(std::find(told.begin(), told.end(), bothWritten), told.end());
  EXPECT_EQ(told.back(), (EncodingProgress{0, 100})) << "the whole is told at the end";
  for (size_t i = 1; i < told.size(); ++i) {
    EXPECT_GE(told[i].percent, told[i - 1].percent);
    EXPECT_LE(told[i].partsLeft, told[i - 1].partsLeft);
  }
  EXPECT_EQ(pool.progress(), (EncodingProgress{0, 100}));
}

// A progress window that runs the event loop while it is told may see the last encoder end there;
// the wait must then end too, not sleep until some later event that may never come.
TEST_F(EncoderPoolTest, AWaitEndsWhenTheLastEncoderEndedWhileTheProgressWasTold) {
  openGate();
  add("0_a");
  bool endedWhileTold = false;
  // Wakes the event loop once a generous limit has passed, so that a wait that missed the end
  // fails instead of hanging; a wait that returns in time cancels it.
  std::mutex mutex;
  std::condition_variable returned;
  bool waitReturned = false;
  bool wokenByWatchdog = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (returned.wait_for(lock, std::chrono::seconds(60), [&] { return waitReturned; })) return;
    wokenByWatchdog = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  pool.waitForAll({}, [&](const EncodingProgress&) {
    if (endedWhileTold) return;
    QElapsedTimer since;
    since.start();
    while (pool.busy() && since.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    endedWhileTold = !pool.busy();
  });
  {
    std::lock_guard lock(mutex);
    waitReturned = true;
  }
  returned.notify_one();
  watchdog.join();
  ASSERT_TRUE(endedWhileTold);
  EXPECT_FALSE(wokenByWatchdog) << "the wait went on after the last encoder had ended";
  EXPECT_EQ(ends, std::vector<std::string>{"0_a " + std::to_string(int(EncodeEnd::Succeeded))});
}

// The installed encoder's own progress lines reach the pool: once it has written its last line,
// and before the pool has taken note of its end, the part counts as done by its own account.
TEST(EncoderPoolWithTheSystemEncoder, ReadsTheEncodersOwnProgress) {
  const QString folder = freshFolder(QStringLiteral("system encoder"));
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", folder);
  if (!Mp3Encoder::IsPresent()) GTEST_SKIP() << "the MP3 encoder is not installed";
  const QString wav = folder + QStringLiteral("/tone.wav");
  std::vector<uint8_t> tone;
  for (int i = 0; i < 22050 * 2; ++i) {
    const int16_t sample = (i / 25) % 2 ? 8000 : -8000;
    tone.push_back(uint8_t(sample & 0xFF));
    tone.push_back(uint8_t((sample >> 8) & 0xFF));
  }
  audio::WavWriter writer;
  ASSERT_TRUE(writer.open(wav.toStdString(), {22050, 16, 1}));
  ASSERT_TRUE(writer.write(tone));
  writer.close();
  std::vector<EncodeEnd> ends;
  EncoderPool pool([&](const EncodeJob&, EncodeEnd end) { ends.push_back(end); }, 1);
  pool.add({40, QStringLiteral("tone"), QStringLiteral("credit"), wav, folder + QStringLiteral("/tone.mp3")},
           KelStartProgram::Priority::Normal);
  // No events are processed here, so the pool still holds the encoder however soon it ends.
  QElapsedTimer since;
  since.start();
  while (pool.progress().percent < 100 && since.elapsed() < 60000) QThread::msleep(10);
  EXPECT_EQ(pool.progress(), (EncodingProgress{1, 100}));
  pool.waitForAll({});
  EXPECT_EQ(ends, std::vector<EncodeEnd>{EncodeEnd::Succeeded});
}

}  // namespace
