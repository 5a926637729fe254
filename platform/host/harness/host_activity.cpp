#include "host_activity.h"

#include <csignal>
#include <cstdio>
#include <optional>

#include "core/process.h"

namespace {

volatile std::sig_atomic_t signalled = 0;

void noteSignal(int) {
  signalled = 1;
}

}  // namespace

void HostActivity::chatter(int intervalMs) {
  QObject::connect(&chatter_, &QTimer::timeout, this, [this] { sayLine(); });
  chatter_.start(intervalMs);
}

void HostActivity::sayLine() {
  ++lines_;
  std::printf("pfl_host: host log line %d\n", lines_);
  std::fflush(stdout);
  std::fprintf(stderr, "pfl_host: host warning %d\n", lines_);
  std::fflush(stderr);
}

void HostActivity::startOnSignal(const std::string& program) {
  program_ = program;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  QObject::connect(&signalCheck_, &QTimer::timeout, this, [this] { startIfSignalled(); });
  signalCheck_.start(10);
}

void HostActivity::startIfSignalled() {
  if (!signalled) return;
  signalled = 0;
  signalCheck_.stop();
  if (std::optional<core::ChildProcess> child = core::ChildProcess::start({program_})) child->wait();
}
