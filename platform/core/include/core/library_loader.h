// Loads a library that ships beside the code that needs it: always from that code's own folder,
// never through the search path or $LD_LIBRARY_PATH, so a library of the same name planted
// elsewhere is never picked up.
//
// The caller names itself by the address of one of its own functions: this code lives in a shared
// library of its own, so its own address would name the platform's folder, not the caller's.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace core {

// The folder of the shared object (library or program) that holds `codeAddress`; "." when the
// address belongs to no loaded object.
std::filesystem::path folderOfCode(const void* codeAddress);

// dlopen of `fileName` in the folder of the code at `callerAddress`; null when it cannot be
// loaded (dlerror() then tells why).
void* loadLibraryBeside(const void* callerAddress, const std::string& fileName);
void freeLibrary(void* handle);

// The address of a function, as the caller passes it to the two functions above.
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
