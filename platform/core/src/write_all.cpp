/*
 * Writes a whole buffer to a descriptor, resuming after partial writes and interruptions; the
 * second function blocks SIGPIPE on the calling thread meanwhile, so a closed reader gives EPIPE
 * instead of ending the process.
 */
#include "core/write_all.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace core {

bool writeAll(int fd, const void* bytes, std::size_t length) {
  const auto* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t wrote = ::write(fd, at, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += wrote;
    length -= std::size_t(wrote);
  }
  return true;
}

bool writeAllWithoutSigpipe(int fd, const void* bytes, std::size_t length) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const bool written = writeAll(fd, bytes, length);
  const int error = errno;
  if (!written && error == EPIPE) {
    const timespec none{};
    // Consumes the pending SIGPIPE with a zero wait, so restoring the mask cannot deliver it.
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

}  // namespace core
