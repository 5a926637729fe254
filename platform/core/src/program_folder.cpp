#include "core/program_folder.h"

#include <cstdlib>

namespace core {

std::filesystem::path programExecutable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path programFolder() {
  std::filesystem::path folder;
  if (const char* dir = std::getenv("ORABEL_PROGRAM_DIR"); dir && *dir) {
    folder = dir;
  } else {
    folder = programExecutable().parent_path();
  }
  // "/opt/orabel/" and "/opt/orabel" name the same folder; keep the form without the slash.
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace core
