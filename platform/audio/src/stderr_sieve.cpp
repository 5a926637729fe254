/*
 * The constructor keeps a close-on-exec copy of the real stderr and puts an in-memory file on
 * descriptor 2. The destructor puts the copy back first, then reads the held text from its start
 * and writes only the lines the predicate keeps. If any setup step fails, both descriptors are
 * closed and saved_ stays -1, which makes the destructor do nothing.
 */
#include "stderr_sieve.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <core/descriptor_floor.h>
#include <core/write_all.h>

namespace audio {
namespace {

std::string everythingIn(int fd) {
  std::string text;
  char buffer[4096];
  // pread reads at its own offset, so the append-mode file position, left at the end by writers,
  // does not matter.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, size_t(n));
    at += n;
  }
}

}  // namespace

StderrSieve::StderrSieve(Dropped dropped) : dropped_(std::move(dropped)) {
  // The lowest descriptor allowed is above stderr, so the copy can never itself be a standard
  // stream.
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (saved_ < 0) return;
  held_ = core::aboveStandardStreams(::memfd_create("held stderr", MFD_CLOEXEC));
  // Appending: threads writing at once would otherwise write over each other at a shared offset.
  if (held_ >= 0 && ::fcntl(held_, F_SETFL, O_APPEND) == 0 && ::dup2(held_, STDERR_FILENO) >= 0) return;
  if (held_ >= 0) ::close(held_);
  ::close(saved_);
  saved_ = held_ = -1;
}

StderrSieve::~StderrSieve() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  // Runs after stderr is restored, so the kept text reaches the real stderr and not the held file.
  passOn();
  ::close(held_);
  ::close(saved_);
}

void StderrSieve::passOn() {
  const std::string text = everythingIn(held_);
  std::string kept;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // A last line without a line end is still passed on whole.
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, next - start);
    if (!dropped_(line)) kept += line;
    start = next;
  }
  core::writeAll(STDERR_FILENO, kept.data(), kept.size());
}

}  // namespace audio
