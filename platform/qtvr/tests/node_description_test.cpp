/*
 * Tests the node description format by serialising NodeDescription values and parsing the bytes
 * back. One test checks that the fields of a two-node description survive. Another checks that
 * truncated bytes, a missing default node, a link to an absent node and an unknown node type are
 * all refused. The last builds the largest description and expects it to parse.
 */
#include <gtest/gtest.h>

#include "qtvr/node_description.h"

namespace qtvr {
namespace {

// A panorama with a link to node 2 and a trigger whose rect has a negative edge, plus an object
// node of 12 by 2 frames starting at sample 3; the default is node 2.
NodeDescription twoNodes() {
  Node first;
  first.id = 1, first.type = qt::fourCharCode("pano");
  first.hotSpots = {{4, kHotSpotLink, 2, {1, 2, 3, 4}}, {5, kHotSpotTrigger, 0, {-5, 6, 7, 8}}};
  Node second;
  second.id = 2, second.type = qt::fourCharCode("obje");
  second.imageSample = 3, second.columns = 12, second.rows = 2;
  second.defaultPan = -12.5f;
  return {2, {first, second}};
}

TEST(QtvrNodeDescription, RoundTrips) {
  auto parsed = parseNodeDescription(serializeNodeDescription(twoNodes()));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->defaultNode, 2u);
  ASSERT_EQ(parsed->nodes.size(), 2u);
  EXPECT_EQ(parsed->nodes[0].hotSpots[1].rect, (qt::Rect{-5, 6, 7, 8}));
  EXPECT_EQ(parsed->nodes[0].hotSpots[0].targetNode, 2u);
  EXPECT_EQ(parsed->nodes[1].columns, 12);
  EXPECT_FLOAT_EQ(parsed->nodes[1].defaultPan, -12.5f);
}

TEST(QtvrNodeDescription, RefusesTruncatedOrDanglingDescriptions) {
  std::vector<uint8_t> bytes = serializeNodeDescription(twoNodes());
  // Every seventh prefix length from 0 up to, but not including, the full size must be refused.
  for (size_t size = 0; size < bytes.size(); size += 7)
    EXPECT_FALSE(parseNodeDescription({bytes.begin(), bytes.begin() + long(size)})) << size;

  NodeDescription missingDefault = twoNodes();
  missingDefault.defaultNode = 9;
  EXPECT_FALSE(parseNodeDescription(serializeNodeDescription(missingDefault)));
  NodeDescription danglingLink = twoNodes();
  // No node has id 9, so the link dangles.
  danglingLink.nodes[0].hotSpots[0].targetNode = 9;
  EXPECT_FALSE(parseNodeDescription(serializeNodeDescription(danglingLink)));
  NodeDescription oddType = twoNodes();
  oddType.nodes[1].type = qt::fourCharCode("cube");
  EXPECT_FALSE(parseNodeDescription(serializeNodeDescription(oddType)));
}

// A description as large as a panorama may carry: every node there can be, and a million links
// to the last of them. It is checked in time linear in its links (a check node by node took
// minutes).
TEST(VrNodeDescriptions, AVeryLargeDescriptionIsCheckedInLinearTime) {
  NodeDescription huge;
  // 65535 nodes with ids 1 to 65535; the first 16 each carry 65535 links to the last node, about a
  // million in all.
  huge.nodes.resize(UINT16_MAX);
  for (size_t i = 0; i < huge.nodes.size(); ++i) {
    huge.nodes[i].id = uint32_t(i + 1);
    huge.nodes[i].type = qt::fourCharCode("pano");
  }
  huge.defaultNode = 1;
  const HotSpot link{7, kHotSpotLink, UINT16_MAX, {0, 0, 10, 10}};
  for (size_t i = 0; i < 16; ++i) huge.nodes[i].hotSpots.assign(UINT16_MAX, link);
  auto parsed = parseNodeDescription(serializeNodeDescription(huge));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->nodes.size(), size_t(UINT16_MAX));
  EXPECT_EQ(parsed->nodes[15].hotSpots.back().targetNode, uint32_t(UINT16_MAX));
}

}  // namespace
}  // namespace qtvr
