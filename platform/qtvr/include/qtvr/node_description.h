// The node description: the first sample of a movie's 'qtvr' track. Big-endian throughout; angles
// are signed 16.16 fixed-point degrees.
//
//   header   'vrnd' | version u16 (1) | node count u16 | default node id u32
//   node     id u32 | type 'pano' or 'obje' | image sample u16 (1-based, in the movie's first video
//            track) | columns u8 | rows u8 | default pan, tilt, field of view | pan min, max |
//            tilt min, max | field of view min, max | hot-spot count u16
//   hot spot id u32 | kind 'link' or 'trig' | target node id u32 (links) | top, left, bottom,
//            right s16 (panorama pixels of the node's strip)
//
// A panorama strip covers 360 degrees across its width, at the same degrees per pixel downwards,
// with tilt 0 at its middle row. An object node's frames follow its image sample, `columns` per
// pan turn, `rows` from the highest tilt to the lowest. A pan range of 360 degrees or more wraps.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quicktime/qt_types.h"

namespace qtvr {

inline constexpr qt::OSType kNodeDescriptionMagic = qt::fourCharCode("vrnd");
inline constexpr qt::OSType kHotSpotLink = qt::fourCharCode("link");
inline constexpr qt::OSType kHotSpotTrigger = qt::fourCharCode("trig");

struct HotSpot {
  uint32_t id = 0;
  qt::OSType kind = kHotSpotTrigger;
  uint32_t targetNode = 0;
  qt::Rect rect{};
};

struct Node {
  uint32_t id = 0;
  qt::OSType type = 0;
  uint16_t imageSample = 1;
  uint8_t columns = 1, rows = 1;
  float defaultPan = 0, defaultTilt = 0, defaultFov = 60;
  float minPan = 0, maxPan = 360, minTilt = -45, maxTilt = 45, minFov = 10, maxFov = 90;
  std::vector<HotSpot> hotSpots;
};

struct NodeDescription {
  uint32_t defaultNode = 0;
  std::vector<Node> nodes;
  const Node* find(uint32_t id) const;
};

std::vector<uint8_t> serializeNodeDescription(const NodeDescription& description);
// None when the bytes are truncated, the version or a type is unknown, or the default node or a
// link's target is not among the nodes.
std::optional<NodeDescription> parseNodeDescription(const std::vector<uint8_t>& bytes);

}  // namespace qtvr
