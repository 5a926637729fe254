#include "host/resources.h"

#include <dlfcn.h>

namespace host {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> findResource(const ResourceTable& table, std::string_view type,
                                             std::string_view name) {
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const ResourceEntry& e = table.entries[i];
    if (sameText(e.type, type) && sameText(e.name, name)) {
      return std::string_view(static_cast<const char*>(e.data), e.size);
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> findResource(void* library, std::string_view type, std::string_view name) {
  if (!library) return std::nullopt;
  auto* table = static_cast<const ResourceTable*>(dlsym(library, kResourceTableSymbol));
  if (!table) return std::nullopt;
  return findResource(*table, type, name);
}

}  // namespace host
