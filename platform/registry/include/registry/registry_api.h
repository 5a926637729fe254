// The handle-based registry functions over the user's registry store: open keys are numbered
// handles that name a key path, and the predefined roots are the platform's fixed handle values.
// Results are the platform's error codes (0 is success). Every process shares the store; handles
// belong to this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace registry {

// Word-sized, as handles are.
using HKEY = uintptr_t;

inline constexpr HKEY kHkeyClassesRoot = 0x80000000u;
inline constexpr HKEY kHkeyCurrentUser = 0x80000001u;
inline constexpr HKEY kHkeyLocalMachine = 0x80000002u;
inline constexpr HKEY kHkeyUsers = 0x80000003u;
inline constexpr HKEY kHkeyCurrentConfig = 0x80000005u;

inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorInvalidParameter = 87;
inline constexpr int32_t kErrorMoreData = 234;
inline constexpr int32_t kErrorKeyDeleted = 1018;

// Access rights. The store keeps no per-key rights, so every mask is granted.
inline constexpr uint32_t kKeyQueryValue = 0x0001;
inline constexpr uint32_t kKeySetValue = 0x0002;
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr uint32_t kKeyNotify = 0x0010;
inline constexpr uint32_t kKeyCreateLink = 0x0020;
inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kKeyAllAccess = 0xF003F;

// The key path a handle stands for ("HKEY_CLASSES_ROOT\\.txt"); empty for a handle that is not open.
std::string keyPathOf(HKEY key);

int32_t RegOpenKeyEx(HKEY key, std::string_view subKey, uint32_t options, uint32_t samDesired, HKEY* result);
// Opens the key, creating every missing key along the path.
int32_t RegCreateKey(HKEY key, std::string_view subKey, HKEY* result);
int32_t RegCloseKey(HKEY key);
// Deletes a key that has no subkeys.
int32_t RegDeleteKey(HKEY key, std::string_view subKey);
int32_t RegSetValueEx(HKEY key, std::string_view valueName, uint32_t reserved, uint32_t type,
                      const uint8_t* data, uint32_t size);
int32_t RegDeleteValue(HKEY key, std::string_view valueName);
// `*size` holds the room in `data` and receives the size of the value; data too large for the room
// answers kErrorMoreData (the type and the needed size are still reported). `data` may be null to
// ask for the size only.
int32_t RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t* reserved, uint32_t* type,
                        uint8_t* data, uint32_t* size);

}  // namespace registry
