#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>

#include "core/descriptor_floor.h"
#include "core/link_target.h"
#include "core/write_all.h"
#include "in_place_write.h"

namespace core {
namespace {

// How far behind the writer the disk's writing follows: far enough that what it takes is no
// longer being written, near enough that the final flush is short.
constexpr uint64_t kWriteBehindStep = uint64_t(8) << 20;

std::function<void(const std::filesystem::path&)>& interruptHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

std::function<void(const std::filesystem::path&)>& copyAsideHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

void reportCopyAside(const std::filesystem::path& file, const std::filesystem::path& copy) {
  std::fprintf(stderr,
               "%s: %s: %s holds its contents from before a write that was cut short; "
               "if the file is not whole, restore it from that copy, then remove the copy\n",
               program_invocation_short_name, file.c_str(), copy.filename().c_str());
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
// than a minute belongs to no write still going on. A whole copy of the old contents left aside
// ("<name>.old." and six characters) is the user's to look at: each write of the file says it is there.
void tidyFolderOf(const std::filesystem::path& file) {
  const std::string temporary = file.filename().string() + detail::kTemporaryInfix;
  const std::string copyAside = file.filename().string() + detail::kCopyAsideInfix;
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const time_t staleBefore = ::time(nullptr) - kStaleTemporaryAgeSeconds;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto named = [&name](const std::string& prefix) {
      return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
    };
    const bool isTemporary = named(temporary);
    if (!isTemporary && !named(copyAside)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!isTemporary) {
      reportCopyAside(file, it->path());
    } else if (info.st_uid == ::geteuid() && info.st_mtime < staleBefore) {
      ::unlink(it->path().c_str());
    }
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

int lastError() {
  return errno != 0 ? errno : EIO;
}

// Gives the open file `fd`, which is to take `file`'s place, the permissions of `file` and, where
// the user may, its owner and group (a user may give a file to any group of theirs); a new file
// gets those of any new file. False when the permissions cannot be set.
bool takeOverAttributes(int fd, const std::filesystem::path& file) {
  struct stat old {
  }, own{};
  if (::stat(file.c_str(), &old) != 0) return ::fchmod(fd, newFileMode()) == 0;
  if (::fstat(fd, &own) == 0 && (own.st_uid != old.st_uid || own.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int kept = ::fchown(fd, uid_t(-1), old.st_gid);
  }
  // After the owner: a change of owner clears the set-user-ID bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Puts the complete file `complete` in `file`'s place (`file` is no link): renamed over it, or,
// when `file` has more than one name, its bytes written into `file` itself and `complete` then
// removed. 0, or the errno of the step that failed; `complete` then stays.
int putInPlace(const std::filesystem::path& complete, const std::filesystem::path& file) {
  const auto interrupt = [&complete] {
    if (interruptHook()) interruptHook()(complete);
  };
  const auto copied = [&file] {
    if (copyAsideHook()) copyAsideHook()(file);
  };
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1) {
    if (const int error = detail::overwriteInPlace(complete, file, copied, interrupt)) return error;
    ::unlink(complete.c_str());
    return 0;
  }
  interrupt();
  if (::rename(complete.c_str(), file.c_str()) != 0) return lastError();
  syncFolder(file.parent_path());
  return 0;
}

bool failWith(int error, int* out) {
  if (out) *out = error;
  return false;
}

}  // namespace

void setAtomicWriteInterruptForTests(std::function<void(const std::filesystem::path&)> hook) {
  interruptHook() = std::move(hook);
}

void setCopyAsideInterruptForTests(std::function<void(const std::filesystem::path&)> hook) {
  copyAsideHook() = std::move(hook);
}

// The names are fixed now: a later change of the working folder must not move them.
FileReplacement::FileReplacement(std::filesystem::path target) : target_(absoluteName(std::move(target))) {
  errno = 0;
  const std::optional<std::filesystem::path> file = followLinks(target_);
  if (!file) {
    error_ = lastError();
    return;
  }
  target_ = *file;
  tidyFolderOf(target_);
  std::string pattern = target_.string() + detail::kTemporaryInfix + "XXXXXX";
  fd_ = aboveStandardStreams(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd_ < 0) {
    error_ = lastError();
    return;
  }
  temporary_ = pattern;
  if (!takeOverAttributes(fd_, target_)) {
    error_ = lastError();
    discard();
  }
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
  errno = 0;
  if (::fsync(fd_) != 0) error_ = lastError();
  // A file system that writes late (over a network) may tell of a full disk only at the close.
  if (::close(fd_) != 0 && error_ == 0) error_ = lastError();
  fd_ = -1;
  if (error_ == 0) error_ = putInPlace(temporary_, target_);
  if (error_ == 0) return true;
  ::unlink(temporary_.c_str());
  return false;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, int* error) {
  FileReplacement replacement(file);
  if (!replacement.ok()) return failWith(replacement.error(), error);
  errno = 0;
  if (!core::writeAll(replacement.fd(), bytes.data(), bytes.size())) return failWith(lastError(), error);
  return replacement.commit() || failWith(replacement.error(), error);
}

bool replaceFileWith(const std::filesystem::path& complete, const std::filesystem::path& target, int* error) {
  errno = 0;
  const std::optional<std::filesystem::path> file = followLinks(absoluteName(target));
  if (!file) return failWith(lastError(), error);
  const int fd = aboveStandardStreams(::open(complete.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0) return failWith(lastError(), error);
  struct stat info {};
  const bool ready = takeOverAttributes(fd, *file) && ::fstat(fd, &info) == 0;
  int failure = ready ? putInPlace(complete, *file) : lastError();
  // Another file system takes no rename: the contents go beside the file first, as any write's do.
  if (failure != EXDEV) tidyFolderOf(*file);
  if (failure == EXDEV) {
    FileReplacement copy(*file);
    failure = copy.ok() ? detail::copyFromStart(fd, copy.fd(), uint64_t(info.st_size)) : copy.error();
    if (failure == 0) failure = copy.commit() ? 0 : copy.error();
    if (failure == 0) ::unlink(complete.c_str());
  }
  ::close(fd);
  return failure == 0 || failWith(failure, error);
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
