#include "core/user_folders.h"

#include <cstdlib>
#include <system_error>

namespace core {

std::filesystem::path userDataFolder() {
  // A relative path is no data folder: it would name another place in every working folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share";
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temporary;
}

}  // namespace core
