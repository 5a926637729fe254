// Resources of a loaded library: typed, named blocks of bytes the library publishes in one exported
// table, as a library file carries its resources. The host reads a plug-in's function descriptions
// from it. Type and name compare without regard to ASCII letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct ResourceEntry {
  const char* type;  // "DLL_HEADER"
  const char* name;  // "1", "QLSEND"
  const void* data;
  std::uint32_t size;
};

struct ResourceTable {
  std::uint32_t count;
  const ResourceEntry* entries;
};

// The exported object through which a library publishes its table.
inline constexpr const char* kResourceTableSymbol = "ResourceTable";

// The bytes of one resource of a dlopen'ed library; nothing when it has no such resource.
std::optional<std::string_view> findResource(void* library, std::string_view type, std::string_view name);
// The same in a table at hand.
std::optional<std::string_view> findResource(const ResourceTable& table, std::string_view type,
                                             std::string_view name);

}  // namespace host
