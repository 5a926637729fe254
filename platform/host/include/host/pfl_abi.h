// The function-library side of the authoring host: what a plug-in function library (a PFL) and
// the host share. The host reads the library's function descriptions from its "DLL_HEADER"
// resources, calls the exported functions with strings as zero-terminated 8-bit texts, and lets
// the library set host variables by sending kWmSetVariable to the host window.
#pragma once

#include <cstdint>

#include <msgwin/msgwin.h>

namespace host {

inline constexpr const char* kDescriptionResourceType = "DLL_HEADER";
// The resource that lists the function names, each zero-terminated, closed by an empty name.
inline constexpr const char* kFunctionListResource = "1";

// Argument and result type letters of a description.
inline constexpr char kTypeInteger = 'I';
inline constexpr char kTypeString = 'S';
inline constexpr char kTypeVoid = 'V';
inline constexpr char kTypeHostContext = 'A';

// The record an 'A' argument points to. The library reads the host window from it; the fields
// around it are the host's.
struct HostContext {
  std::uint32_t reserved = 0;
  msgwin::Hwnd hostWindow = 0;
};

// Sent (synchronously) to the host window with wParam 0 and lParam the address of a
// HostVariableRecord; the host answers 0 once the variable is set.
inline constexpr std::uint32_t kWmSetVariable = 0x600C;

struct HostVariableRecord {
  const char* name = nullptr;
  std::uintptr_t reserved1 = 0;
  std::uintptr_t reserved2 = 0;
  std::uint16_t reserved3 = 0;
  std::uintptr_t reserved4 = 0;
  const char* value = nullptr;
};

}  // namespace host
