// The synthesis worker ends a request when its stop comes, whatever the worker does then: still
// reading the request (a long request and its stop in one write) or speaking it. The stop's frame
// is read only when it has come, so a stop missed would leave hours of the request to be spoken.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include "engine_frames.h"
#include "english_order.h"
#include "sapi/engine.h"
#include "socket_send.h"

namespace sapi {
namespace {

using Clock = std::chrono::steady_clock;

// The worker program on one end of a socket pair, as the library starts it (descriptor 3).
class RunningWorker {
 public:
  RunningWorker() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const std::string program = engineWorkerProgram().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    socket_ = ends[0];
  }
  ~RunningWorker() {
    ::close(socket_);  // the worker ends at its next read or send
    if (pid_ > 0)
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
  }

  bool send(const std::vector<uint8_t>& bytes) { return sendWhole(socket_, bytes); }
  // The worker's next frame, within a generous outer limit; nothing when none came.
  std::optional<Frame> next() {
    const auto giveUp = Clock::now() + std::chrono::minutes(2);
    while (true) {
      if (auto frame = reader_.next()) return frame;
      pollfd p{socket_, POLLIN, 0};
      if (Clock::now() > giveUp || ::poll(&p, 1, 100) < 0) return std::nullopt;
      uint8_t buffer[65536];
      const ssize_t n = p.revents ? ::recv(socket_, buffer, sizeof buffer, 0) : 0;
      if (p.revents && n <= 0) return std::nullopt;
      if (n > 0) reader_.feed(std::span(buffer, size_t(n)));
    }
  }
  // The samples of the request's sound until its end; nothing when the end did not come.
  // `firstSound` is called at the request's first sound.
  std::optional<int64_t> samplesUntilDone(uint32_t request, const std::function<void()>& firstSound = {}) {
    int64_t samples = 0;
    while (auto frame = next()) {
      if (frame->request != request) continue;
      if (frame->kind == FrameKind::Audio) {
        if (samples == 0 && firstSound) firstSound();
        samples += int64_t(frame->payload.size() / 2);
      }
      if (frame->kind == FrameKind::Done) return samples;
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int socket_ = -1;
  FrameReader reader_{size_t(1) << 30};
};

std::vector<uint8_t> stopFrame(uint32_t request) {
  return encodeFrame(FrameKind::Stop, {}, request);
}

TEST(EngineWorkerStop, ARequestEndsAtItsStopAndTheNextOneIsSpokenWhole) {
  // Hours of sound, and a request several times larger than one read of the worker.
  const SpeakOrder longOrder = englishOrder(longText()), shortOrder = englishOrder(u"One two three.");
  ASSERT_FALSE(longOrder.engineVoice.empty());
  RunningWorker worker;
  const auto ready = worker.next();
  ASSERT_TRUE(ready && ready->kind == FrameKind::Ready);
  const int32_t rate = decodeReady(ready->payload).value_or(0);
  ASSERT_GT(rate, 0);
  const int64_t aMinute = int64_t(rate) * 60;

  std::vector<uint8_t> withStop = encodeSpeak(longOrder, 1);
  const std::vector<uint8_t> stop = stopFrame(1);
  withStop.insert(withStop.end(), stop.begin(), stop.end());
  ASSERT_TRUE(worker.send(withStop));
  const auto stoppedWithRequest = worker.samplesUntilDone(1);
  ASSERT_TRUE(stoppedWithRequest) << "the request sent with its stop did not end";
  EXPECT_LT(*stoppedWithRequest, aMinute) << "the stop sent with the request";

  ASSERT_TRUE(worker.send(encodeSpeak(longOrder, 2)));
  const auto stoppedWhileSpoken = worker.samplesUntilDone(2, [&] { worker.send(stopFrame(2)); });
  ASSERT_TRUE(stoppedWhileSpoken) << "the request stopped while spoken did not end";
  EXPECT_LT(*stoppedWhileSpoken, aMinute) << "the stop sent while the request was spoken";

  ASSERT_TRUE(worker.send(encodeSpeak(shortOrder, 3)));
  const auto whole = worker.samplesUntilDone(3);
  ASSERT_TRUE(whole);
  EXPECT_GT(*whole, rate / 2);
}

}  // namespace
}  // namespace sapi
