/*
 * Turns a NodeDescription into the big-endian byte layout and back. Writer appends fixed-width
 * fields and 16.16 angles. Reader takes them from a byte vector and, once it runs out, yields
 * zeros and clears its flag instead of stopping. parseNodeDescription checks the magic and
 * version, reads each node with readNode and checks the flag once all are read. It then requires
 * the default node and every link's target to be among the node ids.
 */
#include "qtvr/node_description.h"

#include <cmath>
#include <unordered_set>

namespace qtvr {
namespace {

constexpr uint16_t kVersion = 1;

class Writer {
 public:
  void u8(uint8_t v) { bytes.push_back(v); }
  // Writes the most significant byte first; the comma operator keeps that order.
  void u16(uint16_t v) { u8(uint8_t(v >> 8)), u8(uint8_t(v)); }
  void u32(uint32_t v) { u16(uint16_t(v >> 16)), u16(uint16_t(v)); }
  // Degrees are multiplied by 65536 and rounded, so 90 becomes 5898240 and -45 becomes -2949120,
  // stored in two's complement.
  void angle(float degrees) { u32(uint32_t(int32_t(std::lround(double(degrees) * 65536.0)))); }
  std::vector<uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  uint8_t u8() {
    // Past the end a read gives 0 and leaves ok_ false, so callers check once at the end.
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  uint16_t u16() { return uint16_t(u8() << 8 | u8()); }
  uint32_t u32() { return uint32_t(u16()) << 16 | u16(); }
  // This undoes Writer::angle: 5898240 / 65536 gives 90.
  float angle() { return float(int32_t(u32()) / 65536.0); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

bool readNode(Reader& in, Node& node) {
  node.id = in.u32();
  node.type = in.u32();
  node.imageSample = in.u16();
  node.columns = in.u8();
  node.rows = in.u8();
  for (float* angle : {&node.defaultPan, &node.defaultTilt, &node.defaultFov, &node.minPan, &node.maxPan,
                       &node.minTilt, &node.maxTilt, &node.minFov, &node.maxFov})
    *angle = in.angle();
  uint16_t count = in.u16();
  // Stops at the first hot spot that runs past the end, rather than reading up to count empty
  // entries.
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    HotSpot spot;
    spot.id = in.u32();
    spot.kind = in.u32();
    spot.targetNode = in.u32();
    spot.rect = {int16_t(in.u16()), int16_t(in.u16()), int16_t(in.u16()), int16_t(in.u16())};
    // An unknown kind fails the node at once, before the remaining hot spots are read.
    if (spot.kind != kHotSpotLink && spot.kind != kHotSpotTrigger) return false;
    node.hotSpots.push_back(spot);
  }
  // A zero image sample, zero columns or zero rows are refused, as is any type other than panorama
  // or object.
  return in.ok() && (node.type == qt::fourCharCode("pano") || node.type == qt::fourCharCode("obje")) &&
         node.imageSample > 0 && node.columns > 0 && node.rows > 0;
}

}  // namespace

const Node* NodeDescription::find(uint32_t id) const {
  for (const Node& node : nodes)
    if (node.id == id) return &node;
  return nullptr;
}

std::vector<uint8_t> serializeNodeDescription(const NodeDescription& description) {
  Writer out;
  out.u32(kNodeDescriptionMagic);
  out.u16(kVersion);
  out.u16(uint16_t(description.nodes.size()));
  out.u32(description.defaultNode);
  for (const Node& node : description.nodes) {
    out.u32(node.id);
    out.u32(node.type);
    out.u16(node.imageSample);
    out.u8(node.columns);
    out.u8(node.rows);
    for (float angle : {node.defaultPan, node.defaultTilt, node.defaultFov, node.minPan, node.maxPan,
                        node.minTilt, node.maxTilt, node.minFov, node.maxFov})
      out.angle(angle);
    out.u16(uint16_t(node.hotSpots.size()));
    for (const HotSpot& spot : node.hotSpots) {
      out.u32(spot.id);
      out.u32(spot.kind);
      out.u32(spot.targetNode);
      for (int16_t edge : {spot.rect.top, spot.rect.left, spot.rect.bottom, spot.rect.right})
        out.u16(uint16_t(edge));
    }
  }
  return std::move(out.bytes);
}

std::optional<NodeDescription> parseNodeDescription(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  // Because of ||, the version is read only after the magic matches.
  if (in.u32() != kNodeDescriptionMagic || in.u16() != kVersion) return std::nullopt;
  NodeDescription description;
  uint16_t count = in.u16();
  description.defaultNode = in.u32();
  for (uint16_t i = 0; i < count; ++i) {
    Node node;
    // A single failed node fails the whole description, and nothing partial is returned.
    if (!readNode(in, node)) return std::nullopt;
    description.nodes.push_back(std::move(node));
  }
  if (!in.ok()) return std::nullopt;
  // Every link must lead to a node: checked against the set of ids, in time linear in the links.
  std::unordered_set<uint32_t> ids;
  // Repeated ids collapse into one entry of the set, while find returns the first node with that
  // id.
  for (const Node& node : description.nodes) ids.insert(node.id);
  if (!ids.count(description.defaultNode)) return std::nullopt;
  for (const Node& node : description.nodes)
    for (const HotSpot& spot : node.hotSpots)
      if (spot.kind == kHotSpotLink && !ids.count(spot.targetNode)) return std::nullopt;
  return description;
}

}  // namespace qtvr
