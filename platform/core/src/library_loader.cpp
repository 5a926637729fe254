#include "core/library_loader.h"

#include <dlfcn.h>

namespace core {

std::filesystem::path folderOfCode(const void* codeAddress) {
  Dl_info info{};
  if (dladdr(codeAddress, &info) == 0 || !info.dli_fname) return ".";
  std::filesystem::path file = info.dli_fname;
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

void* loadLibraryBeside(const void* callerAddress, const std::string& fileName) {
  const std::string path = (folderOfCode(callerAddress) / fileName).string();
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void freeLibrary(void* handle) {
  if (handle) dlclose(handle);
}

}  // namespace core
