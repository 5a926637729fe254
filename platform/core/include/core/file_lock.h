// An advisory lock (flock) held on a companion lock file for as long as the object lives, so that
// readers and writers in different processes take turns on a file that is replaced by rename.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace core {

class FileLock {
 public:
  enum class Mode { Shared, Exclusive };

  // Waits for the lock on `lockFile`, creating it and its folder when `mode` is Exclusive.
  // An existing folder can be the lock itself: it is locked and nothing is created. With
  // `patience`, waits at most that long; timedOut() then tells a lock held by someone else from
  // one that could not be opened.
  FileLock(const std::filesystem::path& lockFile, Mode mode,
           std::optional<std::chrono::milliseconds> patience = std::nullopt);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return fd_ >= 0; }
  bool timedOut() const { return timedOut_; }

 private:
  int fd_ = -1;
  bool timedOut_ = false;
};

}  // namespace core
