/*
 * Finds the folder of the loaded file that holds given code, and loads shared libraries from a
 * folder by name; freeLibrary undoes loadLibraryBeside.
 */
#include "core/library_loader.h"

#include <dlfcn.h>

namespace core {

std::filesystem::path folderOfCode(const void* codeAddress) {
  Dl_info info{};
  std::filesystem::path folder = ".";
  // When dladdr fails or the file name has no folder part, "." is kept.
  if (dladdr(codeAddress, &info) != 0 && info.dli_fname) {
    const std::filesystem::path file = info.dli_fname;
    if (file.has_parent_path()) folder = file.parent_path();
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
  if (error) return folder;
  // "/x/." comes out as "/x/": the folder is named without the separator at its end.
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

void* loadLibraryBeside(const std::filesystem::path& folder, const std::string& fileName) {
  const std::string path = (folder / fileName).string();
  // RTLD_NOW makes a missing symbol fail the load here; null is returned on failure.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void freeLibrary(void* handle) {
  if (handle) dlclose(handle);
}

}  // namespace core
