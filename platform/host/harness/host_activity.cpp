#include "host_activity.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "core/process.h"
#include "core/write_all.h"

namespace {

volatile std::sig_atomic_t signalled = 0;

void noteSignal(int) {
  signalled = 1;
}

// A closed stream's number may be held for a moment by a pipe of the sanitizer's runtime: a line
// written there must not end the host by SIGPIPE.
void writeLineWithoutSigpipe(int fd, const std::string& line) {
  core::writeAllWithoutSigpipe(fd, line.data(), line.size());
}

}  // namespace

void HostActivity::chatter(int intervalMs) {
  QObject::connect(&chatter_, &QTimer::timeout, this, [this] { sayLine(); });
  chatter_.start(intervalMs);
}

void HostActivity::sayLine() {
  ++lines_;
  writeLineWithoutSigpipe(STDOUT_FILENO, "pfl_host: host log line " + std::to_string(lines_) + "\n");
  writeLineWithoutSigpipe(STDERR_FILENO, "pfl_host: host warning " + std::to_string(lines_) + "\n");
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
