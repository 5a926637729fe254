#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "core/descriptor_floor.h"

namespace core {

namespace {

// flock has no time limit of its own: a bounded wait tries again at short intervals.
constexpr std::chrono::milliseconds kRetryInterval{20};

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, Mode mode,
                   std::optional<std::chrono::milliseconds> patience) {
  std::error_code dirError;
  int flags = O_RDWR | O_CLOEXEC;
  if (std::filesystem::is_directory(lockFile, dirError)) {
    flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  } else if (mode == Mode::Exclusive) {
    std::error_code ec;
    if (lockFile.has_parent_path()) std::filesystem::create_directories(lockFile.parent_path(), ec);
    flags |= O_CREAT;
  }
  fd_ = aboveStandardStreams(::open(lockFile.c_str(), flags, 0666));
  // A reader in a read-only folder may still open an existing lock file for reading.
  if (fd_ < 0 && mode == Mode::Shared)
    fd_ = aboveStandardStreams(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd_ < 0) return;
  const int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | (patience ? LOCK_NB : 0);
  const auto deadline = std::chrono::steady_clock::now() + patience.value_or(std::chrono::milliseconds(0));
  while (::flock(fd_, op) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kRetryInterval);
      continue;
    }
    timedOut_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

}  // namespace core
