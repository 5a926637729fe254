// The registry store's file: any bytes read as far as they can be; what was read writes a file
// that reads back whole and writes the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registry_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  registry::detail::Tree tree;
  tree.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = tree.serialize();
  registry::detail::Tree again;
  if (!again.parse(written) || again.serialize() != written) std::abort();
  return 0;
}
