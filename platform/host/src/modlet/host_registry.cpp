// The registry cache and its dictionaries, kept in order and dumped as stable text.
#include <cstdio>
#include <cstring>

#include "host_impl.h"

namespace host {

namespace {

// Dictionaries are the host's; references on them are not counted.
modlet::Result dictQuery(modlet::HostDict*, const modlet::Guid*, void** out) {
  *out = nullptr;
  return modlet::kNoSuchInterface;
}
// AddRef and Release both report 1 and change nothing. Each dictionary is held by a unique_ptr in
// the host's state, which keeps it for the host's lifetime.
std::uint32_t dictAddRef(modlet::HostDict*) {
  return 1;
}
std::uint32_t dictRelease(modlet::HostDict*) {
  return 1;
}

// The entry a dictionary writes to: -1 for the Modlet's own dictionary.
int entryOf(modlet::HostDict* dict) {
  // A linear search by face address. The Modlet's own dictionary is not in this list, so it maps
  // to -1.
  const ModletHost::Impl* impl = implOf(dict);
  for (std::size_t i = 0; i < impl->dictionaries.size(); ++i)
    if (&impl->dictionaries[i]->face == dict) return int(i);
  return -1;
}

modlet::Result put(modlet::HostDict* self, std::int32_t type, const void* data, std::uint32_t size,
                   const char* key) {
  // A null or empty key and null data are rejected before the type is looked at.
  if (!key || !*key || !data) return modlet::kBadArgument;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t> stored;
  switch (type) {
    case modlet::kDictText:
      // Text ignores size and stores up to and including the terminating zero. Example: "ab"
      // stores 3 bytes.
      stored.assign(bytes, bytes + std::strlen(static_cast<const char*>(data)) + 1);
      break;
    case modlet::kDictInteger:
      // An integer accepts a size of 0 or 4 and always stores 4 bytes.
      if (size != 0 && size != 4) return modlet::kBadArgument;
      stored.assign(bytes, bytes + 4);
      break;
    case modlet::kDictBoolean:
      // A boolean stores one byte whatever size says.
      stored.assign(bytes, bytes + 1);
      break;
    case modlet::kDictBytes:
      stored.assign(bytes, bytes + size);
      break;
    default:
      return modlet::kBadArgument;
  }
  const int entry = entryOf(self);
  // The type is checked first, so a bad type reports kBadArgument on any dictionary.
  if (entry < 0) return modlet::kBadArgument;  // the Modlet's dictionary takes entries, not values
  // Values are appended, never replaced. Putting the same key twice leaves two values, in the
  // order they were put.
  implOf(self)->entries[std::size_t(entry)].values.push_back({key, type, std::move(stored)});
  return modlet::kOk;
}

modlet::Result addEntry(modlet::HostRegistryCache* self, modlet::HostDict* parent,
                        const modlet::Guid* classId, const modlet::Guid* iid, modlet::HostDict** out) {
  ModletHost::Impl* impl = implOf(self);
  // The parent is only checked for null. It does not decide which entry the new dictionary writes
  // to.
  if (!parent || !classId || !iid || !out) return modlet::kBadArgument;
  const int index = int(impl->entries.size());
  impl->entries.push_back({*classId, *iid, {}});
  // Entry i's dictionary sits at index i. The deque holds pointers, so each face keeps its address
  // as more entries are added.
  auto dict = std::make_unique<Bound<modlet::HostDict>>();
  dict->face.ops = &kDictOps;
  dict->impl = impl;
  // The entry and its dictionary are recorded even when refused: the caller then gets null with
  // kOk. Example: refuseDictionaryForEntry(1) makes the second addEntry return null, and that
  // entry keeps no values.
  impl->dictionaries.push_back(std::move(dict));
  *out = impl->refusedDictionary == index ? nullptr : &impl->dictionaries.back()->face;
  return modlet::kOk;
}

}  // namespace

// The slots left null are not offered.
const modlet::HostDictOps kDictOps = {dictQuery, dictAddRef, dictRelease, nullptr, nullptr, nullptr, put};
const modlet::HostRegistryCacheOps kRegistryCacheOps = {commonQuery, commonAddRef, commonRelease, nullptr,
                                                        nullptr,     nullptr,      nullptr,       addEntry};

std::string guidText(const modlet::Guid& g) {
  // The braced form needs 38 characters plus the terminator, which fits in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2,
                g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                g.data4[7]);
  return text;
}

const std::vector<RegistryEntry>& ModletHost::registryEntries() const {
  return impl_->entries;
}

// Each entry prints as a line, and each of its values prints as an indented line of key, type,
// byte count and the bytes as uppercase hex in stored order. Example: a 4-byte value under key "n"
// prints "  n", its type number, "4", then 8 hex digits.
std::string ModletHost::registryDump() const {
  std::string dump;
  for (const RegistryEntry& entry : impl_->entries) {
    dump += "entry " + guidText(entry.classId) + " " + guidText(entry.interfaceId) + "\n";
    for (const RegistryValue& value : entry.values) {
      dump += "  " + value.key + " " + std::to_string(value.type) + " " + std::to_string(value.bytes.size()) +
              " ";
      // Two hex digits plus the terminator.
      char hex[3];
      for (std::uint8_t b : value.bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        dump += hex;
      }
      dump += "\n";
    }
  }
  return dump;
}

// Entries are indexed from zero in addEntry order, and only later addEntry calls are affected.
// Passing nullopt refuses none.
void ModletHost::refuseDictionaryForEntry(std::optional<int> index) {
  impl_->refusedDictionary = index;
}

}  // namespace host
