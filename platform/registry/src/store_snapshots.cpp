#include "store_snapshots.h"

#include <cerrno>
#include <ctime>

#include "core/file_lock.h"
#include "core/regular_file.h"

namespace registry::detail {
namespace {

// A store larger than this is not read (a registry of this kind holds kilobytes).
constexpr uint64_t kLargestStore = uint64_t(256) << 20;

bool earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool equal(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::filesystem::path lockFileOf(const std::filesystem::path& file) {
  return std::filesystem::path(file.string() + ".lock");
}

bool StoreSnapshots::same(const Stamp& a, const Stamp& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       equal(a.modified, b.modified) && equal(a.changed, b.changed));
}

StoreSnapshots::Stamp StoreSnapshots::stampOf(const struct stat& info) {
  return Stamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

std::optional<StoreSnapshots::Stamp> StoreSnapshots::stampNow() const {
  struct stat info {};
  if (::stat(file_.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? std::optional<Stamp>(Stamp{}) : std::nullopt;
  return stampOf(info);
}

std::shared_ptr<const StoreSnapshot> StoreSnapshots::read(std::optional<Stamp>& stamp) const {
  // The file system stamps changes with this clock: a change after this moment bears a later
  // stamp than any change before it.
  timespec tick{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
  struct stat info {};
  core::RegularFileRead read = core::readRegularFile(file_, kLargestStore, &info);
  auto snapshot = std::make_shared<StoreSnapshot>();
  stamp.reset();
  if (read.ok()) {
    snapshot->whole = snapshot->tree.parse(read.bytes);
    snapshot->bytes = std::move(read.bytes);
    if (earlier(info.st_mtim, tick) && earlier(info.st_ctim, tick))
      stamp = stampOf(info);
  } else {
    snapshot->whole = read.outcome == core::RegularFileRead::Outcome::Missing;
    if (snapshot->whole) stamp = Stamp{};
  }
  return snapshot;
}

std::shared_ptr<const StoreSnapshot> StoreSnapshots::current(
    std::optional<std::chrono::milliseconds> lockPatience) {
  if (const std::optional<Stamp> now = stampNow()) {
    std::lock_guard guard(mutex_);
    if (kept_ && same(*now, keptStamp_)) return kept_;
  }
  // A writer that holds the lock too long does not hold the reader: files are replaced by
  // rename, so a read without the lock sees one whole file too.
  std::optional<core::FileLock> lock;
  if (lockPatience) lock.emplace(lockFileOf(file_), core::FileLock::Mode::Shared, *lockPatience);
  std::optional<Stamp> stamp;
  std::shared_ptr<const StoreSnapshot> snapshot = read(stamp);
  std::lock_guard guard(mutex_);
  kept_ = stamp ? snapshot : nullptr;
  if (stamp) keptStamp_ = *stamp;
  return snapshot;
}

}  // namespace registry::detail
