#include "core/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace core {
namespace {

// As many links as the system itself follows before it calls them a circle.
constexpr int kMostLinksFollowed = 40;

// Whether this user may follow the link `link` (described by `info`), by the rule the system
// applies to the links it follows itself: a link in a sticky folder that others may write (the
// shared temporary folder) is followed only when it belongs to the user or to the folder's owner.
// Another user's link planted there must not lead the user's write to the user's own files. The
// rule holds here also where the system's own check is switched off.
bool mayFollow(const std::filesystem::path& link, const struct stat& info) {
  if (info.st_uid == ::geteuid()) return true;
  struct stat folder {};
  const std::filesystem::path parent = link.parent_path().empty() ? "." : link.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return true;  // the link was just read from it
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & kShared) != kShared || folder.st_uid == info.st_uid;
}

}  // namespace

std::optional<std::filesystem::path> followLinks(const std::filesystem::path& name) {
  std::filesystem::path current = name;
  for (int followed = 0;; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    if (!mayFollow(current, info)) {
      errno = EACCES;
      return std::nullopt;
    }
    if (followed == kMostLinksFollowed) {
      errno = ELOOP;
      return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) {
      errno = error.value();
      return std::nullopt;
    }
    // Not normalised: ".." after a linked folder is for the system to follow, not for us to cut.
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
}

}  // namespace core
