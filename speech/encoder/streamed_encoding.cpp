#include "encoder/streamed_encoding.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Mp3Encoder {

std::unique_ptr<StreamedEncoding> StreamedEncoding::start(const EncodeJob& job, int sampleRate, int channels,
                                                          KelStartProgram::Priority priority) {
  const QString program = ProgramPath();
  int ends[2];
  if (program.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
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
  return std::unique_ptr<StreamedEncoding>(new StreamedEncoding(job, std::move(*process), ends[0]));
}

StreamedEncoding::StreamedEncoding(const EncodeJob& job, core::ChildProcess process, int socket)
    : job_(job), process_(std::move(process)), socket_(socket) {}

StreamedEncoding::~StreamedEncoding() {
  stop();
}

void StreamedEncoding::stop() {
  // Killed first: a writer waiting for the encoder then finds it gone and lets go of the socket.
  if (process_) process_->kill();
  endInput();
}

void StreamedEncoding::write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  while (socket_ >= 0 && !bytes.empty()) {
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      // The encoder is gone: its exit status tells the render, which keeps the WAV instead.
      ::close(std::exchange(socket_, -1));
      return;
    }
    bytes = bytes.subspan(size_t(sent));
  }
}

void StreamedEncoding::endInput() {
  std::lock_guard lock(mutex_);
  if (socket_ >= 0) ::close(std::exchange(socket_, -1));
}

core::ChildProcess StreamedEncoding::takeProcess() {
  core::ChildProcess process = std::move(*process_);
  process_.reset();
  return process;
}

}  // namespace Mp3Encoder
