#include "data_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "avformat_movie.h"
#include "core/descriptor_floor.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

constexpr int kDataFileFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// `relative` (normalised, no "..") opened beneath `folder`: openat2 where the kernel has it, else
// one component at a time, none of them followed when it is a link.
int openBeneath(int folder, const fs::path& relative) {
  open_how how{};
  how.flags = kDataFileFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return core::aboveStandardStreams(int(fd));
  int at = folder;
  int opened = -1;
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    const bool last = std::next(part) == relative.end();
    opened = ::openat(at, part->c_str(),
                      last ? kDataFileFlags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at != folder) ::close(at);
    if (opened < 0 || last) break;
    at = opened;
  }
  return core::aboveStandardStreams(opened);
}

}  // namespace

std::shared_ptr<const MovieFolder> MovieFolder::of(const std::string& moviePath) {
  if (moviePath.empty()) return nullptr;
  std::error_code failed;
  fs::path folder = fs::absolute(moviePath, failed).parent_path();
  if (failed) return nullptr;
  const int fd = core::aboveStandardStreams(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) return nullptr;
  return std::shared_ptr<const MovieFolder>(new MovieFolder(fd, folder.lexically_normal()));
}

MovieFolder::~MovieFolder() {
  ::close(fd_);
}

fs::path MovieFolder::below(const fs::path& reference) const {
  fs::path relative = reference.lexically_normal();
  if (relative.is_absolute()) {
    // An absolute name counts when it names a place below the folder, as the movie's path or the
    // folder's real path spells it.
    std::error_code failed;
    const fs::path real = fs::canonical(path_, failed);
    fs::path fromFolder = relative.lexically_relative(path_);
    if ((fromFolder.empty() || *fromFolder.begin() == "..") && !failed)
      fromFolder = relative.lexically_relative(real);
    relative = fromFolder;
  }
  if (relative.empty() || relative == "." || *relative.begin() == ".." || relative.is_absolute()) return {};
  return relative;
}

std::shared_ptr<const ByteSource> MovieFolder::sharedSource(int fd, dev_t device, ino_t inode) const {
  std::lock_guard lock(openFilesMutex_);
  std::erase_if(openFiles_, [](const OpenFile& open) { return open.source.expired(); });
  for (const OpenFile& open : openFiles_)
    if (open.device == device && open.inode == inode)
      if (auto source = open.source.lock()) {
        ::close(fd);
        return source;
      }
  std::shared_ptr<const ByteSource> source = fileSourceOf(fd);
  if (source) openFiles_.push_back({device, inode, source});
  return source;
}

std::shared_ptr<const ByteSource> MovieFolder::openDataFile(const std::string& reference) const {
  const fs::path relative = below(localPath(reference));
  if (relative.empty()) return nullptr;
  const int fd = openBeneath(fd_, relative);
  if (fd < 0) return nullptr;
  // What was opened is what is checked and read: a regular file, or nothing.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return sharedSource(fd, info.st_dev, info.st_ino);
}

}  // namespace qt
