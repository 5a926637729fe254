#include "in_place_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "core/descriptor_floor.h"
#include "core/write_all.h"
#include "owned_descriptor.h"

namespace core::detail {
namespace {

using Fd = OwnedDescriptor;

constexpr size_t kCopyPiece = size_t(1) << 20;

int lastError() {
  return errno != 0 ? errno : EIO;
}

// Sets `to` to `length` bytes of `from` and flushes it.
int copyWhole(int from, int to, uint64_t length) {
  if (const int error = copyFromStart(from, to, length)) return error;
  if (::ftruncate(to, off_t(length)) != 0 || ::fsync(to) != 0) return lastError();
  return 0;
}

// Room for the new contents is taken before any old byte is overwritten, so that a full disk
// stops the write while the file is still as it was. A file system without this is written as is.
int reserve(int fd, uint64_t length) {
  if (length == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0) return 0;
  return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : lastError();
}

// Gives the file `from` the name `to` when no file has it yet. EEXIST when one has.
int nameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // A file system without that kind of rename: a second name, then the first goes.
  if (::link(from.c_str(), to.c_str()) != 0) return lastError();
  ::unlink(from.c_str());
  return 0;
}

void syncFolderOf(const std::filesystem::path& file) {
  const Fd folder(
      ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace

int copyFromStart(int from, int to, uint64_t length) {
  if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return lastError();
  std::vector<char> piece(kCopyPiece);
  while (length > 0) {
    const ssize_t got = ::read(from, piece.data(), size_t(std::min<uint64_t>(length, piece.size())));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return lastError();
    if (got == 0) return EIO;  // the file is shorter than it was
    errno = 0;
    if (!writeAll(to, piece.data(), size_t(got))) return lastError();
    length -= uint64_t(got);
  }
  return 0;
}

int overwriteInPlace(const std::filesystem::path& complete, const std::filesystem::path& file,
                     const std::function<void()>& afterCopy, const std::function<void()>& beforeWrite) {
  const Fd source(aboveStandardStreams(::open(complete.c_str(), O_RDONLY | O_CLOEXEC)));
  if (source.get() < 0) return lastError();
  const Fd target(aboveStandardStreams(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)));
  if (target.get() < 0) return lastError();
  struct stat newInfo {
  }, oldInfo{};
  if (::fstat(source.get(), &newInfo) != 0 || ::fstat(target.get(), &oldInfo) != 0) return lastError();

  // The copy is made under a temporary name and takes its ".old." name only once whole and on
  // disk: a ".old." file is always a whole copy, and a copy cut short is a stale temporary file.
  std::string copyName = file.string() + kTemporaryInfix + "XXXXXX";
  const Fd old(aboveStandardStreams(::mkostemp(copyName.data(), O_CLOEXEC)));
  if (old.get() < 0) return lastError();
  const std::string oldName = file.string() + kCopyAsideInfix + copyName.substr(copyName.size() - 6);
  int error = copyWhole(target.get(), old.get(), uint64_t(oldInfo.st_size));
  if (error == 0) error = reserve(target.get(), uint64_t(newInfo.st_size));
  if (error == 0 && afterCopy) afterCopy();
  if (error == 0) error = nameWithoutReplacing(copyName, oldName);
  if (error != 0) {
    ::unlink(copyName.c_str());
    return error;
  }
  syncFolderOf(file);
  if (beforeWrite) beforeWrite();
  error = copyWhole(source.get(), target.get(), uint64_t(newInfo.st_size));
  if (error == 0 || copyWhole(old.get(), target.get(), uint64_t(oldInfo.st_size)) == 0)
    ::unlink(oldName.c_str());
  return error;
}

}  // namespace core::detail
