// The process's table of application access keys.
#include <algorithm>
#include <mutex>

#include "quicktime/memory.h"
#include "quicktime/qtml.h"

namespace qt {

namespace {

// The key list sits behind one mutex, and each function below holds it for its whole use of the
// list.
struct AccessKeyTable {
  std::mutex mutex;
  std::vector<AccessKey> keys;
};

AccessKeyTable& table() {
  static AccessKeyTable t;
  return t;
}

// The category is length-prefixed: byte 0 is the count and the text follows it. The whole block of
// `key` is copied. Answers false for a null argument or for a handle that getHandleSize rejects.
bool readKey(const unsigned char* category, Handle key, AccessKey* out) {
  if (!category || !key) return false;
  const long size = getHandleSize(key);
  if (memError() != kNoErr) return false;
  out->category.assign(reinterpret_cast<const char*>(category + 1), category[0]);
  out->key.assign(*key, std::size_t(size));
  return true;
}

}  // namespace

OSErr qtRegisterAccessKey(const unsigned char* category, long /*flags*/, Handle key) {
  if (!qtmlInitialized()) return kQtmlUninitErr;
  AccessKey entry;
  if (!readKey(category, key, &entry)) return kParamErr;
  std::lock_guard lock(table().mutex);
  std::vector<AccessKey>& keys = table().keys;
  // Registering the same category and key twice keeps one entry, so a single unregister removes
  // it.
  if (std::find(keys.begin(), keys.end(), entry) == keys.end()) keys.push_back(entry);
  return kNoErr;
}

OSErr qtUnregisterAccessKey(const unsigned char* category, long /*flags*/, Handle key) {
  if (!qtmlInitialized()) return kQtmlUninitErr;
  AccessKey entry;
  if (!readKey(category, key, &entry)) return kParamErr;
  std::lock_guard lock(table().mutex);
  std::vector<AccessKey>& keys = table().keys;
  auto found = std::find(keys.begin(), keys.end(), entry);
  if (found == keys.end()) return kParamErr;
  keys.erase(found);
  return kNoErr;
}

// Returns a copy taken under the lock, so a caller can walk it while others register.
std::vector<AccessKey> registeredAccessKeys() {
  std::lock_guard lock(table().mutex);
  return table().keys;
}

}  // namespace qt
