// The store file as last read, kept for as long as the file stays the same, so that the many
// reads a program makes in a row (a start-up asks for dozens of keys) parse the file once.
// Whether it stays the same is asked of the file system at every read: another process may have
// replaced or rewritten the file meanwhile.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "registry_tree.h"

namespace registry::detail {

// The companion file whose lock readers share and writers hold alone.
std::filesystem::path lockFileOf(const std::filesystem::path& file);

struct StoreSnapshot {
  Tree tree;
  std::string bytes;  // the file as read
  bool whole = true;  // every byte of the file was read (a missing file is a whole, empty store)
};

class StoreSnapshots {
 public:
  explicit StoreSnapshots(std::filesystem::path file) : file_(std::move(file)) {}

  // The file as it is now: the kept snapshot when the file is still the one it was read from,
  // else the file read again. With `lockPatience` the read takes the readers' lock (waiting at most
  // that long); without, the caller holds the writers' lock.
  std::shared_ptr<const StoreSnapshot> current(std::optional<std::chrono::milliseconds> lockPatience);

 private:
  // What tells one state of the file from another. A file changed in the clock tick it was read
  // in could change again in that tick without a different stamp, so such a snapshot is not kept.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
  };
  static Stamp stampOf(const struct stat& info);
  static bool same(const Stamp& a, const Stamp& b);
  std::optional<Stamp> stampNow() const;
  std::shared_ptr<const StoreSnapshot> read(std::optional<Stamp>& stamp) const;

  const std::filesystem::path file_;
  std::mutex mutex_;
  std::shared_ptr<const StoreSnapshot> kept_;
  Stamp keptStamp_;
};

}  // namespace registry::detail
