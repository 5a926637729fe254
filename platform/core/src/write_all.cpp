#include "core/write_all.h"

#include <unistd.h>

#include <cerrno>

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

}  // namespace core
