// Loads a library that ships beside the plug-in: always from the plug-in's own folder, never
// through the search path, so a library of the same name elsewhere cannot be picked up.
#pragma once

#include <string>

namespace smtp {

// The folder of the shared object that holds this code (the plug-in, or the test binary).
std::string OwnLibraryFolder();
// dlopen of `fileName` in that folder; null when it cannot be loaded.
void* LoadSiblingLibrary(const std::string& fileName);
void FreeSiblingLibrary(void* handle);

}  // namespace smtp
