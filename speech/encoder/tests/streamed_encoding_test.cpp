#include "encoder/streamed_encoding.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <core/termination_signals.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "support/tests/outside_program_fakes.h"

namespace {

using namespace outside_program_fakes;
using namespace std::chrono_literals;

// An encoder that never reads its input, as one stopped mid-render: the writer's samples fill the
// socket and it takes no more.
class StalledEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { writeRecordingProgram(folder, QStringLiteral("lame"), "exec sleep 600"); }

  std::unique_ptr<Mp3Encoder::StreamedEncoding> start(std::chrono::milliseconds refusalBound) {
    const Mp3Encoder::EncodeJob job{0, QStringLiteral("title"), QStringLiteral("credit"), QString(),
                                    folder + QStringLiteral("/out.mp3")};
    return Mp3Encoder::StreamedEncoding::start(job, 22050, 1, KelStartProgram::Priority::Normal,
                                               refusalBound);
  }

  // Writes far more than a socket holds on a thread of its own, as the voice does; true when the
  // write returned within a limit only a fault reaches. The encoder is ended either way.
  static bool writeReturns(Mp3Encoder::StreamedEncoding& encoding) {
    const std::vector<uint8_t> samples(size_t(16) << 20);
    std::atomic<bool> returned{false};
    std::thread writer([&] {
      encoding.write(samples);
      returned = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!returned && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const bool inTime = returned;
    encoding.stop();  // a writer still waiting finds the encoder gone
    writer.join();
    return inTime;
  }

  QString folder = freshFolder(QStringLiteral("stalled-encoder"));
  ScopedEnvironment programDir{"ORABEL_PROGRAM_DIR", folder};
};

// Past its bound the stalled encoder is ended: the writer goes on, and the encoder's status says it
// failed, so the render keeps its WAV.
TEST_F(StalledEncoderTest, AnEncoderThatTakesNothingForItsBoundIsEnded) {
  auto encoding = start(200ms);
  ASSERT_TRUE(encoding);
  EXPECT_TRUE(writeReturns(*encoding));
  encoding->endInput();
  EXPECT_EQ(encoding->takeProcess().wait(), 128 + SIGKILL);
  EXPECT_TRUE(encoding->inputRefused());
}

// A termination signal ends the wait at once, long before the bound: the program is ending.
TEST_F(StalledEncoderTest, ATerminationSignalEndsTheWaitForIt) {
  EXPECT_EXIT(
      {
        core::TerminationSignals watch([](int) {});
        auto encoding = start(std::chrono::minutes(30));
        if (!encoding) _exit(3);
        ::raise(SIGTERM);
        core::TerminationSignals::deliverPending();
        _exit(writeReturns(*encoding) ? 4 : 5);
      },
      ::testing::ExitedWithCode(4), "");
}

// An encoder that ends with status 0 has still failed when it did not take all of its sound: a
// write it refused, or sound it left unread in the socket, tells.
TEST(StreamedEncoding, AnEncoderThatLeftSoundUnreadRefusedItsInput) {
  const QString folder = freshFolder(QStringLiteral("partial-encoder"));
  ScopedEnvironment programDir{"ORABEL_PROGRAM_DIR", folder};
  const Mp3Encoder::EncodeJob job{0, QStringLiteral("title"), QStringLiteral("credit"), QString(),
                                  folder + QStringLiteral("/out.mp3")};
  const struct {
    const char* encoder;
    size_t written;
    bool refused;
  } cases[] = {
      {"cat >/dev/null", 100000, false},
      {"cat >/dev/null", size_t(8) << 20, false},
      {"head -c 1000 >/dev/null", 100000, true},  // every write taken by the socket, then left unread
      {"head -c 1000 >/dev/null", size_t(8) << 20, true},  // a write refused
      {"exit 0", 10, true},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.encoder) + ", " + std::to_string(c.written) + " bytes";
    writeRecordingProgram(folder, QStringLiteral("lame"), c.encoder);
    auto encoding = Mp3Encoder::StreamedEncoding::start(job, 22050, 1, KelStartProgram::Priority::Normal);
    ASSERT_TRUE(encoding) << what;
    encoding->write(std::vector<uint8_t>(c.written));
    encoding->endInput();
    EXPECT_EQ(encoding->takeProcess().wait(), 0) << what;
    EXPECT_EQ(encoding->inputRefused(), c.refused) << what;
  }
}

}  // namespace
