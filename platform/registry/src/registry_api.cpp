/*
 * Carries out handle-based registry calls against the per-user store in RegistryStore::user(). An
 * open key is a number in a mutex-guarded table that maps it to the key's full path, and the
 * predefined roots resolve by name without any table entry. Every call first turns its handle into
 * a path through keyPathOf, joins any sub key onto it, and then asks the store. A handle records
 * only a path, so it stays valid after its key is deleted elsewhere, and later value calls on it
 * report kErrorKeyDeleted.
 */
#include "registry/registry_api.h"

#include <cstring>
#include <map>
#include <mutex>

#include "registry/registry_store.h"

namespace registry {
namespace {

// Handles are numbered from here upward in steps of kHandleStep, so the first three opened are
// 0x1000, 0x1004 and 0x1008.
constexpr HKEY kFirstHandle = 0x1000;
constexpr HKEY kHandleStep = 4;

// The mutex guards both members. Because next only moves forward, closing a handle never gives its
// number to a later key.
struct HandleTable {
  std::mutex mutex;
  std::map<HKEY, std::string> open;
  HKEY next = kFirstHandle;
};

HandleTable& handles() {
  static HandleTable table;
  return table;
}

// A null result means the handle is not a root; RegCloseKey relies on this to treat roots as
// always closable.
const char* rootName(HKEY key) {
  switch (key) {
    case kHkeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case kHkeyUsers:
      return "HKEY_USERS";
    case kHkeyCurrentConfig:
      return "HKEY_CURRENT_CONFIG";
    default:
      return nullptr;
  }
}

// An empty sub key gives the parent itself, and "HKEY_CLASSES_ROOT" with ".x\\shell" gives
// "HKEY_CLASSES_ROOT\\.x\\shell".
std::string childPath(const std::string& parent, std::string_view subKey) {
  if (subKey.empty()) return parent;
  return parent + "\\" + std::string(subKey);
}

// Records the path without checking the store, so callers must confirm or create the key before
// calling.
HKEY newHandle(const std::string& path) {
  auto& table = handles();
  std::lock_guard lock(table.mutex);
  HKEY handle = table.next;
  table.next += kHandleStep;
  table.open[handle] = path;
  return handle;
}

// A sub key names a path below the key: it may not start with "\" or hold empty names.
bool validSubKey(std::string_view subKey) {
  // A single trailing "\" still passes here, because splitPath drops it later.
  return subKey.empty() || (subKey.front() != '\\' && subKey.find("\\\\") == std::string_view::npos);
}

}  // namespace

// An empty result stands for an unknown or already closed handle, and every caller turns it into
// kErrorInvalidHandle.
std::string keyPathOf(HKEY key) {
  if (const char* root = rootName(key)) return root;
  auto& table = handles();
  std::lock_guard lock(table.mutex);
  auto it = table.open.find(key);
  return it == table.open.end() ? std::string() : it->second;
}

// samDesired is ignored and options must be 0. A malformed path reads as a missing key, and
// *result is left untouched on every failure.
int32_t RegOpenKeyEx(HKEY key, std::string_view subKey, uint32_t options, uint32_t samDesired, HKEY* result) {
  (void)samDesired;
  if (!result || options != 0 || !validSubKey(subKey)) return kErrorInvalidParameter;
  std::string parent = keyPathOf(key);
  if (parent.empty()) return kErrorInvalidHandle;
  std::string path = childPath(parent, subKey);
  if (!RegistryStore::user().keyExists(path)) return kErrorFileNotFound;
  *result = newHandle(path);
  return kErrorSuccess;
}

// Missing intermediate keys are created as well. Any refusal from the store, such as a malformed
// path or a store that is locked or read-only, comes back as kErrorAccessDenied.
int32_t RegCreateKey(HKEY key, std::string_view subKey, HKEY* result) {
  if (!result || !validSubKey(subKey)) return kErrorInvalidParameter;
  std::string parent = keyPathOf(key);
  if (parent.empty()) return kErrorInvalidHandle;
  std::string path = childPath(parent, subKey);
  if (!RegistryStore::user().createKey(path)) return kErrorAccessDenied;
  *result = newHandle(path);
  return kErrorSuccess;
}

// Closing a root always succeeds. Closing a handle a second time gives kErrorInvalidHandle.
int32_t RegCloseKey(HKEY key) {
  if (rootName(key)) return kErrorSuccess;
  auto& table = handles();
  std::lock_guard lock(table.mutex);
  return table.open.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

// An empty sub key is rejected, so a handle cannot delete its own key through this call. The
// existence check separates a missing key from one the store refuses to delete, such as a key that
// still has subkeys.
int32_t RegDeleteKey(HKEY key, std::string_view subKey) {
  if (subKey.empty() || !validSubKey(subKey)) return kErrorInvalidParameter;
  std::string parent = keyPathOf(key);
  if (parent.empty()) return kErrorInvalidHandle;
  std::string path = childPath(parent, subKey);
  RegistryStore& store = RegistryStore::user();
  if (!store.keyExists(path)) return kErrorFileNotFound;
  return store.deleteKey(path) ? kErrorSuccess : kErrorAccessDenied;
}

// reserved is ignored. A null data pointer with size 0 stores an empty value.
int32_t RegSetValueEx(HKEY key, std::string_view valueName, uint32_t reserved, uint32_t type,
                      const uint8_t* data, uint32_t size) {
  (void)reserved;
  if (!data && size > 0) return kErrorInvalidParameter;
  std::string path = keyPathOf(key);
  if (path.empty()) return kErrorInvalidHandle;
  Value value{type, data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>()};
  RegistryStore& store = RegistryStore::user();
  if (store.setValue(path, valueName, value)) return kErrorSuccess;
  // The store only reports false, so a second lookup decides between a deleted key and any other
  // failure.
  return store.keyExists(path) ? kErrorAccessDenied : kErrorKeyDeleted;
}

int32_t RegDeleteValue(HKEY key, std::string_view valueName) {
  std::string path = keyPathOf(key);
  if (path.empty()) return kErrorInvalidHandle;
  RegistryStore& store = RegistryStore::user();
  if (store.deleteValue(path, valueName)) return kErrorSuccess;
  return store.keyExists(path) ? kErrorFileNotFound : kErrorKeyDeleted;
}

// With *size set to 5 and a 6-byte value, *size becomes 6, kErrorMoreData is returned and nothing
// is copied. A null data pointer only reports the size, and a null size reports only the type.
int32_t RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t* reserved, uint32_t* type,
                        uint8_t* data, uint32_t* size) {
  (void)reserved;
  if (data && !size) return kErrorInvalidParameter;
  std::string path = keyPathOf(key);
  if (path.empty()) return kErrorInvalidHandle;
  RegistryStore& store = RegistryStore::user();
  std::optional<Value> value = store.value(path, valueName);
  if (!value) return store.keyExists(path) ? kErrorFileNotFound : kErrorKeyDeleted;
  if (type) *type = value->type;
  auto needed = static_cast<uint32_t>(value->data.size());
  if (!size) return kErrorSuccess;
  uint32_t room = *size;
  *size = needed;
  if (!data) return kErrorSuccess;
  if (needed > room) return kErrorMoreData;
  if (needed > 0) std::memcpy(data, value->data.data(), needed);
  return kErrorSuccess;
}

}  // namespace registry
