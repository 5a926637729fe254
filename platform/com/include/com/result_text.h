// A short English description of a result code, for people reading a container's transcript.
#pragma once

#include <string>

#include "com/hresult.h"

namespace com {

// "Unknown name.", "Type mismatch.", ...; "Unspecified error." for codes it does not know.
std::string resultDescription(HRESULT hr);

}  // namespace com
