// The text form of a registered type library that `com_container describe` prints: one line for
// the library, its imports and each type, and an indented line per member, slot and dispid first.
#pragma once

#include <string>

#include "com/type_library.h"

namespace container {

std::string describeLibrary(const com::TypeLibDesc& library);
// "long", "BSTR", "VARIANT_BOOL", or the type's own name (an enumeration, an interface).
std::string typeName(const com::TypeRef& type);

}  // namespace container
