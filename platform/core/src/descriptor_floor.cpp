/*
 * Moves a new descriptor numbered 0 to 2 to the lowest free number above 2, close-on-exec, and
 * opens streams that way.
 */
#include "core/descriptor_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

int aboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // Saved so that close cannot change the errno of a failed fcntl; the original descriptor is
  // closed either way.
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

std::FILE* openFileAboveStandardStreams(const std::filesystem::path& file, const char* mode) {
  int flags = O_CLOEXEC;
  // Only "rb", "wb" and "w+b" are accepted; any other mode opens nothing.
  if (std::strcmp(mode, "rb") == 0)
    flags |= O_RDONLY;
  else if (std::strcmp(mode, "wb") == 0)
    flags |= O_WRONLY | O_CREAT | O_TRUNC;
  else if (std::strcmp(mode, "w+b") == 0)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else
    return nullptr;
  const int fd = aboveStandardStreams(::open(file.c_str(), flags, 0666));
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) ::close(fd);
  return stream;
}

}  // namespace core
