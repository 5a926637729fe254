// The class whose operations are built by the asset code: its entry in the class table, with the
// instance size of this platform (header plus word-sized fields). Until it lands, its interfaces
// are not offered.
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

}  // namespace cinebox
