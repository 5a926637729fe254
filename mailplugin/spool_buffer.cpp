/*
 * Buffers one descriptor with separate 8 KiB put and get areas, using only one at a time, so the
 * descriptor's offset stays at the stream's logical position. A write after reading first seeks
 * back over bytes that were read ahead but not consumed. A read or seek first writes out whatever
 * is pending. The first failure is kept in error_, and after it every write, read and seek fails.
 */
#include "spool_buffer.h"

#include <cerrno>

#include <unistd.h>

#include <core/write_all.h>

namespace smtp {

SpoolBuffer::SpoolBuffer(int fd) : fd_(fd) {
  setp(out_.data(), out_.data() + out_.size());
}

SpoolBuffer::~SpoolBuffer() {
  // The file has no name and is read back before it goes: what its close says changes nothing.
  ::close(fd_);
}

void SpoolBuffer::failWith(int error) {
  if (error_ == 0) error_ = error;
}

bool SpoolBuffer::writePending() {
  if (error_ != 0) return false;
  // Cleared so that a failed writeAll that leaves errno at 0 is reported as EIO rather than as a
  // stale value.
  errno = 0;
  if (!core::writeAll(fd_, pbase(), std::size_t(pptr() - pbase()))) {
    failWith(errno != 0 ? errno : EIO);
    return false;
  }
  setp(out_.data(), out_.data() + out_.size());
  return true;
}

bool SpoolBuffer::dropReadAhead() {
  // For example, if 8192 bytes were read and 100 consumed, 8092 are unread, and seeking back 8092
  // puts the next write right after byte 100.
  const off_t unread = egptr() - gptr();
  setg(nullptr, nullptr, nullptr);
  if (unread == 0 || ::lseek(fd_, -unread, SEEK_CUR) >= 0) return true;
  failWith(errno);
  return false;
}

SpoolBuffer::int_type SpoolBuffer::overflow(int_type c) {
  if (!dropReadAhead() || !writePending()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // Success is reported even for eof, which is a plain flush request.
  return traits_type::not_eof(c);
}

int SpoolBuffer::sync() {
  return writePending() ? 0 : -1;
}

SpoolBuffer::int_type SpoolBuffer::underflow() {
  if (!writePending()) return traits_type::eof();
  setp(nullptr, nullptr);  // a write after reading goes through overflow, which puts the offset back
  for (;;) {
    const ssize_t got = ::read(fd_, in_.data(), in_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failWith(errno);
    // Both end of file and a failed read give eof; error() tells them apart.
    if (got <= 0) return traits_type::eof();
    setg(in_.data(), in_.data(), in_.data() + got);
    return traits_type::to_int_type(in_[0]);
  }
}

SpoolBuffer::pos_type SpoolBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                           std::ios_base::openmode) {
  if (!writePending() || !dropReadAhead()) return pos_type(off_type(-1));
  const int whence = direction == std::ios_base::beg   ? SEEK_SET
                     : direction == std::ios_base::cur ? SEEK_CUR
                                                       : SEEK_END;
  const off_t at = ::lseek(fd_, off_t(offset), whence);
  if (at < 0) {
    failWith(errno);
    return pos_type(off_type(-1));
  }
  return pos_type(off_type(at));
}

SpoolBuffer::pos_type SpoolBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

}  // namespace smtp
