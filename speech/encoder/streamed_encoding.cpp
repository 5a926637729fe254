#include "encoder/streamed_encoding.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <core/descriptor_floor.h>
#include <core/termination_signals.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace Mp3Encoder {
namespace {

// How often a writer waiting for the encoder looks whether a termination signal arrived.
constexpr int kLookSliceMs = 100;

}  // namespace

std::unique_ptr<StreamedEncoding> StreamedEncoding::start(const EncodeJob& job, int sampleRate, int channels,
                                                          KelStartProgram::Priority priority,
                                                          std::chrono::milliseconds refusalBound) {
  const QString program = ProgramPath();
  int ends[2];
  if (program.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  // On 0-2 (standard streams closed) the program's own messages would go into the sample stream.
  for (int& end : ends) end = core::aboveStandardStreams(end);
  if (ends[0] < 0 || ends[1] < 0) {
    for (int end : ends)
      if (end >= 0) ::close(end);
    return nullptr;
  }
  // The encoder only reads; this program only writes.
  ::shutdown(ends[0], SHUT_RD);
  ::shutdown(ends[1], SHUT_WR);
  std::optional<core::ChildProcess> process = KelStartProgram::StartHiddenProgram(
      program, StreamEncodeArguments(job, sampleRate, channels), priority, QString(), ends[1]);
  ::close(ends[1]);
  if (!process) {
    ::close(ends[0]);
    return nullptr;
  }
  return std::unique_ptr<StreamedEncoding>(
      new StreamedEncoding(job, std::move(*process), ends[0], refusalBound));
}

StreamedEncoding::StreamedEncoding(const EncodeJob& job, core::ChildProcess process, int socket,
                                   std::chrono::milliseconds refusalBound)
    : job_(job),
      process_(std::move(process)),
      pid_(process_->pid()),
      refusalBound_(refusalBound),
      socket_(socket) {}

StreamedEncoding::~StreamedEncoding() {
  stop();
  ::close(socket_);
}

void StreamedEncoding::stop() {
  // Killed first: a writer waiting for the encoder then finds it gone and lets go of the socket.
  if (process_) process_->kill();
  endInput();
}

void StreamedEncoding::write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  while (inputOpen_ && !bytes.empty()) {
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes = bytes.subspan(size_t(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitUntilWritable()) return giveUp();
    } else {
      // The encoder is gone, or closed its input: whatever its status, its MP3 lacks this sound.
      inputOpen_ = false;
      inputRefused_ = true;
      return;
    }
  }
}

// The encoder is behind: false once it has taken nothing for the bound, or a termination signal
// came meanwhile (the program is ending and must not wait for it).
bool StreamedEncoding::waitUntilWritable() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point giveUpAt = Clock::now() + refusalBound_;
  while (!core::TerminationSignals::arrived()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - Clock::now());
    if (left.count() <= 0) return false;
    pollfd socket{socket_, POLLOUT, 0};
    if (::poll(&socket, 1, int(std::min<int64_t>(left.count(), kLookSliceMs))) > 0) return true;
  }
  return false;
}

// A stalled encoder is ended, and nobody waits for it to read again.
void StreamedEncoding::giveUp() {
  ::kill(pid_, SIGKILL);
  inputOpen_ = false;
  inputRefused_ = true;
}

void StreamedEncoding::endInput() {
  std::lock_guard lock(mutex_);
  // The encoder sees the end; the socket stays, to learn whether it read up to there.
  if (std::exchange(inputOpen_, false)) ::shutdown(socket_, SHUT_WR);
}

bool StreamedEncoding::inputRefused() {
  std::lock_guard lock(mutex_);
  // An encoder that closes its input with sound still unread leaves ECONNRESET on this end.
  int error = 0;
  socklen_t size = sizeof error;
  if (!inputRefused_ && ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
    inputRefused_ = true;
  return inputRefused_;
}

core::ChildProcess StreamedEncoding::takeProcess() {
  core::ChildProcess process = std::move(*process_);
  process_.reset();
  return process;
}

}  // namespace Mp3Encoder
