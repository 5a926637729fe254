// Any bytes as a panorama's node description: the reader must refuse what does not hold together,
// in time linear in its size, and what it accepts must name only nodes it has and write back into
// bytes it reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qtvr/node_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto description = qtvr::parseNodeDescription(std::vector<uint8_t>(data, data + size));
  if (!description) return 0;
  if (!description->find(description->defaultNode)) std::abort();
  for (const qtvr::Node& node : description->nodes)
    if (node.imageSample == 0 || node.columns == 0 || node.rows == 0) std::abort();
  auto again = qtvr::parseNodeDescription(qtvr::serializeNodeDescription(*description));
  if (!again || again->nodes.size() != description->nodes.size() ||
      again->defaultNode != description->defaultNode)
    std::abort();
  return 0;
}
