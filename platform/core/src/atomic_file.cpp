#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <utility>

#include "core/descriptor_floor.h"
#include "core/write_all.h"

namespace core {
namespace {

// How far behind the writer the disk's writing follows: far enough that what it takes is no
// longer being written, near enough that the final flush is short.
constexpr uint64_t kWriteBehindStep = uint64_t(8) << 20;

std::function<void(const std::filesystem::path&)>& interruptHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

// The umask is read from the process status, because setting it to read it would briefly give
// other threads' new files the wrong permissions.
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 0644;
}

// A writer killed between creating its temporary file and the rename leaves the temporary file
// behind, one per kill. Ours are "<name>.tmp." and six characters, owned by this user; one older
// than a minute belongs to no write still going on.
void removeStaleTemporaries(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + ".tmp.";
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const time_t staleBefore = ::time(nullptr) - kStaleTemporaryAgeSeconds;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid == ::geteuid() && info.st_mtime < staleBefore) ::unlink(it->path().c_str());
  }
}

// Makes the rename itself durable; failure here does not undo a completed replacement.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path absoluteName(std::filesystem::path name) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  return ec ? name : absolute;
}

}  // namespace

void setAtomicWriteInterruptForTests(std::function<void(const std::filesystem::path&)> hook) {
  interruptHook() = std::move(hook);
}

// The names are fixed now: a later change of the working folder must not move them.
FileReplacement::FileReplacement(std::filesystem::path target) : target_(absoluteName(std::move(target))) {
  removeStaleTemporaries(target_);
  std::string pattern = target_.string() + ".tmp.XXXXXX";
  fd_ = aboveStandardStreams(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd_ < 0) return;
  temporary_ = pattern;
  struct stat old {};
  const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? old.st_mode & 07777 : newFileMode();
  if (::fchmod(fd_, mode) != 0) discard();
}

FileReplacement::~FileReplacement() {
  discard();
}

void FileReplacement::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

void FileReplacement::writeBehind(uint64_t written) {
  if (fd_ < 0 || written < writeBackStarted_ + 2 * kWriteBehindStep) return;
  const uint64_t upTo = written - kWriteBehindStep;
  // Only starts the writing: the writer does not wait for the disk here.
  ::sync_file_range(fd_, off64_t(writeBackStarted_), off64_t(upTo - writeBackStarted_),
                    SYNC_FILE_RANGE_WRITE);
  writeBackStarted_ = upTo;
}

bool FileReplacement::commit() {
  if (fd_ < 0) return false;
  const bool synced = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  bool ok = synced && closed;
  if (ok && interruptHook()) interruptHook()(temporary_);
  if (ok) ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary_.c_str());
    return false;
  }
  syncFolder(target_.parent_path());
  return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  FileReplacement replacement(file);
  return replacement.ok() && core::writeAll(replacement.fd(), bytes.data(), bytes.size()) &&
         replacement.commit();
}

std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix, std::string_view suffix) {
  std::string pattern = (folder / prefix).string() + "XXXXXX" + std::string(suffix);
  const int fd = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const bool ok = ::fchmod(fd, newFileMode()) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(pattern.c_str());
    return std::nullopt;
  }
  return std::filesystem::path(pattern);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::FILE* in = openFileAboveStandardStreams(file, "rb");
  if (!in) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
  const bool failed = std::ferror(in);
  std::fclose(in);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace core
