// Registers the speech control as a user would (com_container register), into the store that
// $REGISTRY_STORE names, from the folder the benchmark was built into.
#pragma once

#include <dlfcn.h>

#include <string>

#include "com/hresult.h"

namespace bench {

inline bool registerControl(const std::string& folder) {
  void* library = dlopen((folder + "/libmrmttslib.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto registerServer =
      library ? reinterpret_cast<com::HRESULT (*)()>(dlsym(library, "DllRegisterServer")) : nullptr;
  const bool registered = registerServer && com::succeeded(registerServer());
  if (library) dlclose(library);
  return registered;
}

}  // namespace bench
