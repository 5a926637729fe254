#include "core/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "core/descriptor_floor.h"
#include "core/thread_start.h"

namespace core {
namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};
// How long the watching thread may leave a signal untaken before the signal's default ends the process.
constexpr auto kHandOnGrace = std::chrono::milliseconds(1500);
std::atomic<int> signalPipe{-1};
std::atomic<int> watchdogPipe{-1};
std::atomic<bool> signalArrived{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");
TerminationSignals* watching = nullptr;  // the watching thread only
// The watched signals that got the handler: those at their default when the watch began. One that
// the program's starter ignored (nohup's SIGHUP, a shell's SIGINT for a background job) stays ignored.
unsigned caught = 0;  // the watching thread only

unsigned bitOf(int signalNumber) {
  return 1u << unsigned(signalNumber);
}

bool isIgnored(int signalNumber) {
  struct sigaction current = {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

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
  if (const int fd = watchdogPipe.load(); fd >= 0 && ::write(fd, &number, 1) < 0) {
    // the watchdog is already counting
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

// A thread that ends the process by the signal's default when the watching thread has not taken the
// signal in time: it is stuck in work that never looks (the editor taking in a large document), and
// the program must end promptly all the same. Once a signal is taken the orderly end is the watcher's.
class TerminationSignals::Watchdog {
 public:
  Watchdog() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    for (int& end : pipe_) end = aboveStandardStreams(end);
    // The handler never waits on a pipe nobody reads any more.
    if (pipe_[0] < 0 || pipe_[1] < 0 || ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK) != 0) return;
    // Without its thread there is no watchdog: a taken signal still ends the program in order.
    std::optional<std::thread> started = startThread("termination watchdog", [this] { watch(); });
    if (!started) return;
    thread_ = std::move(*started);
    watchdogPipe = pipe_[1];
  }
  ~Watchdog() {
    watchdogPipe = -1;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    taken_.notify_all();
    const unsigned char stop = 0;
    if (pipe_[1] >= 0 && ::write(pipe_[1], &stop, 1) < 0) {
      // the thread reads no more
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : pipe_)
      if (fd >= 0) ::close(fd);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void signalTaken() {
    {
      std::lock_guard lock(mutex_);
      handedOn_ = true;
    }
    taken_.notify_all();
  }

 private:
  void watch() {
    for (;;) {
      unsigned char number = 0;
      const ssize_t n = ::read(pipe_[0], &number, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || number == 0) return;
      std::unique_lock lock(mutex_);
      if (stopping_ || handedOn_) return;  // once taken, the program is ending in order
      if (!taken_.wait_for(lock, kHandOnGrace, [this] { return stopping_ || handedOn_; }))
        TerminationSignals::endByDefault(number);
    }
  }

  int pipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable taken_;
  bool stopping_ = false;
  bool handedOn_ = false;
  std::thread thread_;
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int& end : pipe_) end = aboveStandardStreams(end);
  signalPipe = pipe_[1];
  watchdog_ = std::make_unique<Watchdog>();
  watching = this;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readSignals(); });
  unsigned handled = 0;
  for (int signalNumber : kWatched) {
    if (isIgnored(signalNumber)) continue;
    handled |= bitOf(signalNumber);
    setHandler(signalNumber, forwardSignal, SA_RESTART | (signalNumber == SIGINT ? SA_RESETHAND : 0));
  }
  caught = handled;
}

TerminationSignals::~TerminationSignals() {
  // A program ending in order on a signal is not cut short in its last steps by the same request sent
  // again (`timeout` sends SIGTERM twice); a second Ctrl+C still ends it.
  for (int signalNumber : kWatched)
    if (caught & bitOf(signalNumber))
      setHandler(signalNumber, received_ && signalNumber != SIGINT ? SIG_IGN : SIG_DFL, 0);
  caught = 0;
  signalPipe = -1;
  watchdog_.reset();
  if (watching == this) watching = nullptr;
  notifier_.reset();
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

void TerminationSignals::readSignals() {
  unsigned char number = 0;
  while (::read(pipe_[0], &number, 1) == 1) {
    received_ = true;
    if (watchdog_) watchdog_->signalTaken();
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
