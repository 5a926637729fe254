#include "core/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "core/descriptor_floor.h"

namespace core {
namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> signalPipe{-1};
std::atomic<bool> signalArrived{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");
TerminationSignals* watching = nullptr;  // the watching thread only

// Runs in the signal handler: only async-signal-safe calls.
void forwardSignal(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  if (const int fd = signalPipe.load(); fd >= 0) {
    signalArrived = true;
    if (::write(fd, &number, 1) < 0) {
      // a full pipe already holds a signal to act on
    }
  }
  errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int& end : pipe_) end = aboveStandardStreams(end);
  signalPipe = pipe_[1];
  watching = this;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readSignals(); });
  setHandler(SIGINT, forwardSignal, SA_RESTART | SA_RESETHAND);
  setHandler(SIGTERM, forwardSignal, SA_RESTART);
  setHandler(SIGHUP, forwardSignal, SA_RESTART);
}

TerminationSignals::~TerminationSignals() {
  // A program ending in order on a signal is not cut short in its last steps by the same request sent
  // again (`timeout` sends SIGTERM twice); a second Ctrl+C still ends it.
  for (int signalNumber : kWatched)
    setHandler(signalNumber, received_ && signalNumber != SIGINT ? SIG_IGN : SIG_DFL, 0);
  signalPipe = -1;
  if (watching == this) watching = nullptr;
  notifier_.reset();
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

void TerminationSignals::readSignals() {
  unsigned char number = 0;
  while (::read(pipe_[0], &number, 1) == 1) {
    received_ = true;
    onSignal_(number);
  }
}

const std::atomic<bool>& TerminationSignals::arrived() {
  return signalArrived;
}

void TerminationSignals::deliverPending() {
  if (watching && signalArrived) watching->readSignals();
}

void TerminationSignals::endByDefault(int signalNumber) {
  setHandler(signalNumber, SIG_DFL, 0);
  ::raise(signalNumber);
}

}  // namespace core
