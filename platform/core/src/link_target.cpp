#include "core/link_target.h"

#include <sys/stat.h>

#include <cerrno>

namespace core {
namespace {

// As many links as the system itself follows before it calls them a circle.
constexpr int kMostLinksFollowed = 40;

}  // namespace

std::optional<std::filesystem::path> followLinks(const std::filesystem::path& name) {
  std::filesystem::path current = name;
  for (int followed = 0;; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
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
