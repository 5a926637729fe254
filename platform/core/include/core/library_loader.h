// Loads a library that ships beside the code that needs it: always from that code's own folder,
// never through the search path or $LD_LIBRARY_PATH, so a library of the same name planted
// elsewhere is never picked up.
//
// The caller names its folder by the address of one of its own functions (this code lives in a
// shared library of its own, so its own address would name the platform's folder, not the
// caller's), resolved as the caller's library loads: see folderOfCode.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace core {

// The folder of the shared object (library or program) that holds `codeAddress`, absolute; the
// current folder when the address belongs to no loaded object. An object found by a relative name
// (LD_LIBRARY_PATH=.) is named so for good, and the name is taken from the current folder: a library
// asks while it loads (the initializer of a static of its own), before its host can change folder.
std::filesystem::path folderOfCode(const void* codeAddress);

// dlopen of `fileName` in `folder` (the caller's own, from folderOfCode); null when it cannot be
// loaded (dlerror() then tells why).
void* loadLibraryBeside(const std::filesystem::path& folder, const std::string& fileName);
void freeLibrary(void* handle);

// The address of a function, as the caller passes it to folderOfCode.
template <typename Function>
const void* codeAddress(Function* function) {
  return reinterpret_cast<const void*>(function);
}

// Sets `function` to the library's export `name`, typed as the caller declares it; false when the
// library has no such export.
template <typename Function>
bool findSymbol(void* library, Function& function, const char* name) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace core
