/*
 * Looks up a resource by type and name, compared as ASCII text. The lookup is either in a given
 * table or in the table a loaded shared library exports under a known symbol. The first matching
 * entry's bytes are returned as a view, or nothing when there is no match.
 */
#include "host/resources.h"

#include <dlfcn.h>

#include "core/ascii.h"

namespace host {

std::optional<std::string_view> findResource(const ResourceTable& table, std::string_view type,
                                             std::string_view name) {
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const ResourceEntry& e = table.entries[i];
    if (core::sameAsciiText(e.type, type) && core::sameAsciiText(e.name, name)) {
      return std::string_view(static_cast<const char*>(e.data), e.size);
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> findResource(void* library, std::string_view type, std::string_view name) {
  if (!library) return std::nullopt;
  // dlsym yields null when the library exports no such symbol, which is treated as "not found".
  auto* table = static_cast<const ResourceTable*>(dlsym(library, kResourceTableSymbol));
  if (!table) return std::nullopt;
  return findResource(*table, type, name);
}

}  // namespace host
