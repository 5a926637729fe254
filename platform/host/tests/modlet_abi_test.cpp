// The shared layout between host and Modlet: ids as bytes, record sizes and the slot positions a
// 32-bit host numbers from 0 (compile-time checks live in the header; these pin the data).
#include <cstring>

#include <gtest/gtest.h>

#include "host/modlet_abi.h"

namespace {

using namespace modlet;

// Pins the in-memory bytes that guid() produces from its text, both at run time and at compile
// time through static_assert. The null guid equals a value-initialised Guid.
TEST(ModletAbi, GuidTextGivesItsMemoryLayout) {
  constexpr Guid g = guid("10B4A09E-A394-11D1-90A6-000502768F1D");
  const unsigned char expected[16] = {0x9E, 0xA0, 0xB4, 0x10, 0x94, 0xA3, 0xD1, 0x11,
                                      0x90, 0xA6, 0x00, 0x05, 0x02, 0x76, 0x8F, 0x1D};
  EXPECT_EQ(0, std::memcmp(&g, expected, 16));
  static_assert(guid("ac3e7803-0002-8fe5-0000-080007160dc3") == kIidRegistration);
  EXPECT_FALSE(kIidHostValues == kIidHostLists);
  EXPECT_TRUE(kNullGuid == Guid{});
}

TEST(ModletAbi, RecordsAndValuesHaveTheirFixedSizes) {
  // ClassInfoRecord is 40 bytes, with version and flags at fixed byte offsets, and HostValue is 16
  // bytes.
  EXPECT_EQ(40u, sizeof(ClassInfoRecord));
  EXPECT_EQ(16u, offsetof(ClassInfoRecord, version));
  EXPECT_EQ(36u, offsetof(ClassInfoRecord, flags));
  EXPECT_EQ(16u, sizeof(HostValue));
  // InstanceHeader is six pointers long, with callback in the third pointer place and allocator in
  // the fourth. DrawDescription is five words, the words the sprite stage's describe fills.
  EXPECT_EQ(6 * sizeof(void*), sizeof(InstanceHeader));
  EXPECT_EQ(2 * sizeof(void*), offsetof(InstanceHeader, callback));
  EXPECT_EQ(3 * sizeof(void*), offsetof(InstanceHeader, allocator));
  EXPECT_EQ(5 * sizeof(std::uintptr_t), sizeof(DrawDescription));
}

// MODLET_SLOT gives an ops member's index counted from 0, so each row pins a function's place in
// its table.
TEST(ModletAbi, SlotsSitAtTheirNumbers) {
  struct Row {
    std::size_t slot;
    std::size_t expected;
  };
  // clang-format off
  const Row rows[] = {
    {MODLET_SLOT(HostCallbackOps, createInstance), 3},   {MODLET_SLOT(HostCallbackOps, endResourceUse), 6},
    {MODLET_SLOT(HostAllocatorOps, free), 4},            {MODLET_SLOT(HostValuesOps, symbolOfText), 8},
    {MODLET_SLOT(HostValuesOps, fromRect), 28},          {MODLET_SLOT(HostValuesOps, imageOfDescription), 29},
    {MODLET_SLOT(HostValuesOps, paletteColour), 44},     {MODLET_SLOT(HostHandlesOps, unlock), 9},
    {MODLET_SLOT(HostListsOps, item), 6},                {MODLET_SLOT(HostScriptingOps, stage), 6},
    {MODLET_SLOT(HostStageOps, stageWindow), 19},        {MODLET_SLOT(HostKindZeroStageOps, window), 13},
    {MODLET_SLOT(HostRegistryCacheOps, addEntry), 7},    {MODLET_SLOT(HostDictOps, put), 6},
    {MODLET_SLOT(HostStreamOps, write), 7},              {MODLET_SLOT(HostPathOps, isRemote), 36},
    {MODLET_SLOT(HostFileProbeOps, exists), 16},         {MODLET_SLOT(HostDownloadOps, receivedBytes), 15},
    {MODLET_SLOT(HostCastOps, referenceToStoredId), 19}, {MODLET_SLOT(HostDrawingDestinationOps, draw), 7},
    {MODLET_SLOT(RegistrationOps, registerSoundEngine), 8}, {MODLET_SLOT(ScriptingOps, unregisterAccessKey), 9},
  };
  // clang-format on
  for (const Row& row : rows) EXPECT_EQ(row.expected, row.slot);
  // With 45 pointer slots, paletteColour at 44 is the last entry of the values table.
  EXPECT_EQ(45 * sizeof(void*), sizeof(HostValuesOps));
}

}  // namespace
