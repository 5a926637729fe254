/*
 * Finds the folder of the shared object holding this code through dladdr, and opens or closes
 * libraries by their full path in it.
 */
#include "library_loader.h"

#include <dlfcn.h>

namespace smtp {

std::string OwnLibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) == 0 || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  auto slash = path.rfind('/');
  // "/opt/p/plug.so" gives "/opt/p"; a path without a slash gives ".".
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void* LoadSiblingLibrary(const std::string& fileName) {
  std::string path = OwnLibraryFolder() + "/" + fileName;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void FreeSiblingLibrary(void* handle) {
  if (handle) dlclose(handle);
}

}  // namespace smtp
