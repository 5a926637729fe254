// The classes whose operations are built by the asset and actor code: their
// entries in the class table, with instance sizes of this platform (header plus word-sized
// fields). Until those land, their interfaces are not offered.
#include "classes.h"

namespace cinebox {

namespace {

Result notYetOffered(InstanceHeader*, void** out) {
  *out = nullptr;
  return modlet::kNotImplemented;
}

}  // namespace

const ClassEntry& assetClass() {
  static const InterfaceEntry interfaces[] = {
      {kIidAsset, notYetOffered},
      {kIidAssetSecond, notYetOffered},
      {kIidAssetThird, notYetOffered},
      {kIidAssetFourth, notYetOffered},
  };
  static const ClassEntry entry{
      kClsidQuickTimeAsset, std::uint32_t(sizeof(InstanceHeader) + 7 * sizeof(void*)),
      createNothing,        destroyNothing,
      interfaces,           4};
  return entry;
}

const ClassEntry& actorClass() {
  static const InterfaceEntry interfaces[] = {
      {kIidActor, notYetOffered},
      {kIidActorPlayback, notYetOffered},
  };
  static const ClassEntry entry{
      kClsidQuickTimeActor, std::uint32_t(sizeof(InstanceHeader) + 9 * sizeof(void*)),
      createNothing,        destroyNothing,
      interfaces,           2};
  return entry;
}

}  // namespace cinebox
