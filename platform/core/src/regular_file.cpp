/*
 * Opens files by path and accepts them only when the opened descriptor is a regular file, then
 * either reads all of it up to a size limit, with an outcome telling why it failed, or hands the
 * descriptor to the caller. O_NONBLOCK keeps opening a FIFO from waiting for a writer, and fstat
 * on the same descriptor makes the file checked the file read.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/descriptor_floor.h"
#include "owned_descriptor.h"

namespace core {

using Descriptor = detail::OwnedDescriptor;

std::string RegularFileRead::reason() const {
  switch (outcome) {
    case Outcome::Read:
      return "was read";
    case Outcome::Missing:
      return "does not exist";
    case Outcome::NotRegular:
      return "is not a regular file";
    case Outcome::TooLarge:
      return "is too large";
    case Outcome::Unreadable:
      return "cannot be read";
  }
  return "cannot be read";
}

RegularFileRead readRegularFile(const std::filesystem::path& file, uint64_t largest, struct stat* opened) {
  using Outcome = RegularFileRead::Outcome;
  RegularFileRead result;
  const Descriptor fd(
      aboveStandardStreams(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
  if (fd.get() < 0) {
    // ENOENT and ENOTDIR, a missing file or a missing folder on the way, count as Missing; every
    // other failure counts as Unreadable.
    result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::Missing : Outcome::Unreadable;
    return result;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return (result.outcome = Outcome::Unreadable), result;
  // Filled even when the file then turns out not regular or too large.
  if (opened) *opened = info;
  if (!S_ISREG(info.st_mode)) return (result.outcome = Outcome::NotRegular), result;
  if (uint64_t(info.st_size) > largest) return (result.outcome = Outcome::TooLarge), result;
  // The size may change while reading: one byte more than allowed tells a file that grew too far.
  result.bytes.resize(size_t(info.st_size) + 1);
  size_t got = 0;
  while (true) {
    if (got == result.bytes.size()) {
      if (got > largest) return (result.outcome = Outcome::TooLarge), result.bytes.clear(), result;
      // E.g. largest 10 and a stat size of 4: the buffer starts at 5; if 5 bytes arrive it grows
      // to min(11, 4106) = 11, and filling all 11 means TooLarge.
      result.bytes.resize(std::min<uint64_t>(largest + 1, got * 2 + 4096));
    }
    const ssize_t n = ::read(fd.get(), result.bytes.data() + got, result.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return (result.outcome = Outcome::Unreadable), result.bytes.clear(), result;
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > largest) return (result.outcome = Outcome::TooLarge), result.bytes.clear(), result;
  result.bytes.resize(got);
  result.outcome = Outcome::Read;
  return result;
}

int openRegularFileForReading(const std::string& path) {
  const int fd = aboveStandardStreams(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // When fstat fails, info stays zeroed and the reason given is EINVAL.
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = reason;
    return -1;
  }
  // Reads of a regular file do not block anyway; later readers get the ordinary mode.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace core
