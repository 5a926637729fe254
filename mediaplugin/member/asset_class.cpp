// The asset class in the class table: its instance (the host's header and the asset), create and
// destroy, and the four interfaces with their slots. A slot finds the asset through the
// interface object's instance; an instance made while QuickTime was not ready holds none and
// answers every slot as not ready.
#include <cstring>
#include <new>

#include "frame/allocation.h"
#include "frame/classes.h"
#include "frame/startup.h"
#include "member/quicktime_asset.h"
#include "member/stored_member_data.h"

namespace cinebox {

namespace {

// The host's instance memory is laid out as the header followed by the asset pointer. assetOf
// reinterprets the owner of an interface object as this struct, so the header must stay first. The
// size given to the host is checked by the static_assert in assetClass.
struct AssetInstance {
  InstanceHeader header;
  QuickTimeAsset* asset;
};

// The result is null when the instance was created while QuickTime was not ready, or when
// allocation failed; every slot checks for that.
QuickTimeAsset* assetOf(modlet::Asset* self) {
  return reinterpret_cast<AssetInstance*>(ownerOf(self))->asset;
}

// The pointer is cleared before any early return, so that destroyAsset and the slots see null.
// InitPlugin runs with this instance's callback before Plugin() is read. Creation reports kOk even
// without an asset, which leaves an instance whose slots answer as not ready.
Result createAsset(InstanceHeader* instance) {
  auto* assetInstance = reinterpret_cast<AssetInstance*>(instance);
  assetInstance->asset = nullptr;
  InitPlugin(instance->callback);
  PluginContext& plugin = Plugin();
  if (!plugin.quickTimeReady()) return modlet::kOk;
  void* block = allocate(plugin.allocator(), sizeof(QuickTimeAsset));
  // The asset is built in place in a block from the plugin allocator, so destroyAsset must run the
  // destructor and then release the block through that same allocator.
  if (block) assetInstance->asset = new (block) QuickTimeAsset(plugin, instance);
  return modlet::kOk;
}

void destroyAsset(InstanceHeader* instance) {
  QuickTimeAsset*& asset = reinterpret_cast<AssetInstance*>(instance)->asset;
  if (!asset) return;
  // The context is fetched before the destructor runs, because the asset must not be used after
  // it.
  const PluginContext& context = asset->context();
  asset->~QuickTimeAsset();
  release(context.allocator(), asset);
  // Nulling the pointer makes a second destroy return early.
  asset = nullptr;
}

// ---- the asset interface -------------------------------------------------------------------

bool readyAsset(modlet::Asset* self) {
  // A slot that needs usable media asks this; other slots only test whether an asset exists at
  // all.
  QuickTimeAsset* asset = assetOf(self);
  return asset && asset->ready();
}

Result getMemberProperty(modlet::Asset* self, modlet::Symbol property, modlet::HostValue* out) {
  if (!readyAsset(self)) {
    // The output is zeroed so that the host reads an empty value for an unhandled property.
    std::memset(out, 0, sizeof *out);
    return modlet::kPropertyNotHandled;
  }
  return assetOf(self)->GetMemberProperty(property, out);
}
Result setMemberProperty(modlet::Asset* self, modlet::Symbol property, const modlet::HostValue* value) {
  return readyAsset(self) ? assetOf(self)->SetMemberProperty(property, value) : modlet::kPropertyNotHandled;
}
Result callMemberMethod(modlet::Asset* self, modlet::Symbol method, std::int32_t count,
                        modlet::HostValue* args, modlet::HostValue* result) {
  return readyAsset(self) ? assetOf(self)->CallMemberMethod(method, count, args, result)
                          : modlet::kMethodNotHandled;
}
Result setAssetSite(modlet::Asset* self, modlet::Object* site) {
  return readyAsset(self) ? assetOf(self)->SetAssetSite(site) : modlet::kOk;
}
Result assetNotice(modlet::Asset* self, std::uint32_t code, std::uintptr_t argument) {
  // Notices reach any existing asset, whether or not it is ready.
  return assetOf(self) ? assetOf(self)->AssetNotice(code, argument) : modlet::kOk;
}
Result getMediaRect(modlet::Asset* self, modlet::HostRect* out) {
  if (assetOf(self))
    assetOf(self)->GetMediaRect(*out);
  else
    *out = {-120, -160, 120, 160};
  return modlet::kOk;
}
Result editMedia(modlet::Asset* self, std::uint32_t flags) {
  return assetOf(self) ? assetOf(self)->EditMedia(self, flags) : modlet::kOk;
}
Result returnZero(modlet::Asset*, std::uintptr_t) {
  return modlet::kOk;
}
Result mediaFileChanged(modlet::Asset* self, std::uintptr_t) {
  return assetOf(self) ? assetOf(self)->MediaFileChanged() : modlet::kOk;
}
Result purgeMedia(modlet::Asset* self) {
  return assetOf(self) ? assetOf(self)->PurgeMedia() : modlet::kOk;
}
Result resolveMediaFile(modlet::Asset* self, std::uintptr_t* out) {
  // Without an asset this reports kOutOfMemory and a zero result.
  if (assetOf(self)) return assetOf(self)->ResolveMediaFile(out);
  *out = 0;
  return modlet::kOutOfMemory;
}
Result zeroOut(modlet::Asset*, std::uintptr_t* out) {
  *out = 0;
  return modlet::kOk;
}
Result writeStoredData(modlet::Asset* self, modlet::HostStream* stream) {
  return assetOf(self) ? assetOf(self)->WriteStoredData(stream)
                       : cinebox::WriteStoredData(nullptr, stream, false);
}
Result readStoredData(modlet::Asset* self, modlet::HostStream* stream) {
  if (assetOf(self)) return assetOf(self)->ReadStoredData(stream);
  // Reading without an asset still goes through ReadStoredData, with a context marked not ready.
  StoredReadContext notReady;
  notReady.ready = false;
  return cinebox::ReadStoredData(nullptr, stream, notReady);
}
Result noArguments(modlet::Asset*) {
  return modlet::kOk;
}
Result getStoredSize(modlet::Asset* self, std::int32_t* out) {
  *out = readyAsset(self) ? kStoredSize : kStoredSizeNotReady;
  return modlet::kOk;
}
Result newActor(modlet::Asset* self, modlet::Actor** out) {
  if (assetOf(self)) return assetOf(self)->NewActor(out);
  *out = nullptr;
  return modlet::kNotReady;
}
Result openEditor(modlet::Asset* self) {
  return assetOf(self) ? assetOf(self)->OpenEditor(self) : modlet::kNotReady;
}
Result closeEditor(modlet::Asset* self, std::int32_t tellEditor, std::uintptr_t) {
  return assetOf(self) ? assetOf(self)->CloseEditor(tellEditor) : modlet::kOk;
}
Result drawThumbnail(modlet::Asset* self, modlet::HostDrawingDestination* context,
                     const modlet::HostRect* rect) {
  // A null rect is also answered with kThumbnailNone.
  return assetOf(self) && rect ? assetOf(self)->DrawThumbnail(context, *rect) : kThumbnailNone;
}
Result notOffered(modlet::Asset*, std::uintptr_t, std::uintptr_t) {
  return modlet::kOperationNotOffered;
}
std::int32_t isMediaValid(modlet::Asset* self) {
  // This variant requires a ready asset, while isMediaValidUnchecked needs only an asset to exist.
  return readyAsset(self) && assetOf(self)->IsMediaValid() ? 1 : 0;
}
Result reportMediaBox(modlet::Asset* self) {
  return assetOf(self) ? assetOf(self)->ReportMediaBox() : modlet::kOk;
}
Result markMediaChanged(modlet::Asset* self) {
  return assetOf(self) ? assetOf(self)->MarkMediaChanged() : modlet::kOk;
}
std::int32_t isMediaValidUnchecked(modlet::Asset* self) {
  return assetOf(self) && assetOf(self)->IsMediaValid() ? 1 : 0;
}
// The output starts as null. The actor is made through this asset's own table slot, not by a
// direct call. A new actor is then told kNoticeSharedMode. Any error from newActor is returned
// unchanged.
Result getEditingActor(modlet::Asset* self, modlet::Actor** out) {
  *out = nullptr;
  if (!readyAsset(self)) return modlet::kNotReady;
  const Result r = self->ops->newActor(self, out);
  if (r == modlet::kOk && *out) (*out)->ops->notify(*out, kNoticeSharedMode, 0);
  return r;
}
Result releaseObject(modlet::Asset*, modlet::Object* object) {
  if (object) object->ops->release(object);
  return modlet::kOk;
}
Result setEditedMovie(modlet::Asset* self, modlet::Actor* actor) {
  return assetOf(self) ? assetOf(self)->SetEditedMovie(actor) : modlet::kOk;
}
Result saveEditedMovie(modlet::Asset* self) {
  return assetOf(self) ? assetOf(self)->SaveEditedMovie() : modlet::kOk;
}
// The result is 1 when the bit's presence matches whenSet; for example, hasNoFile gives 1 when
// kStateFileNameSet is clear. Every state query answers 0 when the asset is not ready.
std::int32_t stateBit(modlet::Asset* self, std::uint32_t bit, bool whenSet) {
  if (!readyAsset(self)) return 0;
  return ((assetOf(self)->media()->state() & bit) != 0) == whenSet ? 1 : 0;
}
std::int32_t hasNoFile(modlet::Asset* self) {
  return stateBit(self, kStateFileNameSet, false);
}
std::int32_t hasEditedMovie(modlet::Asset* self) {
  return stateBit(self, kStateEditedMovie, true);
}
std::int32_t hasEditedMovieToo(modlet::Asset* self) {
  return stateBit(self, kStateEditedMovieToo, true);
}
Result linkMovieFile(modlet::Asset* self, const char* path, std::int32_t force) {
  return assetOf(self) ? assetOf(self)->LinkMovieFile(path, force) : modlet::kNotReady;
}

// This initialiser is positional, so its order must follow modlet::AssetOps slot by slot. Swapping
// two entries would make the host call the wrong function; returnZero, zeroOut, noArguments and
// notOffered each fill more than one slot.
const modlet::AssetOps kAssetOps = {
    commonQuery,       commonAddRef,      commonRelease,
    getMemberProperty, setMemberProperty, callMemberMethod,
    setAssetSite,      assetNotice,       getMediaRect,
    editMedia,         returnZero,        mediaFileChanged,
    purgeMedia,        resolveMediaFile,  zeroOut,
    writeStoredData,   readStoredData,    noArguments,
    zeroOut,           getStoredSize,     newActor,
    returnZero,        openEditor,        closeEditor,
    noArguments,       drawThumbnail,     notOffered,
    notOffered,        notOffered,        isMediaValid,
    reportMediaBox,    markMediaChanged,  isMediaValidUnchecked,
    getEditingActor,   releaseObject,     setEditedMovie,
    saveEditedMovie,   hasNoFile,         hasEditedMovie,
    hasEditedMovieToo, linkMovieFile,
};

// ---- the stub and info interfaces ----------------------------------------------------------

struct StubA;
// The second interface has the common slots plus two slots that take three arguments, and both
// simply answer kOk.
struct StubAOps {
  MODLET_COMMON_SLOTS(StubA);
  Result (*slot3)(StubA*, std::uintptr_t, std::uintptr_t, std::uintptr_t);
  Result (*slot4)(StubA*, std::uintptr_t, std::uintptr_t, std::uintptr_t);
};
Result threeArguments(StubA*, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  return modlet::kOk;
}
const StubAOps kStubAOps = {commonQuery, commonAddRef, commonRelease, threeArguments, threeArguments};

struct StubB;
// The third interface has two argument-free slots, and both answer kOk.
struct StubBOps {
  MODLET_COMMON_SLOTS(StubB);
  Result (*slot3)(StubB*);
  Result (*slot4)(StubB*);
};
Result none(StubB*) {
  return modlet::kOk;
}
const StubBOps kStubBOps = {commonQuery, commonAddRef, commonRelease, none, none};

struct Info;
// The fourth interface answers three slots with fixed texts copied into the host's buffer; its
// last slot only answers kOk.
struct InfoOps {
  MODLET_COMMON_SLOTS(Info);
  Result (*emptyText)(Info*, char* buffer, std::uintptr_t);
  Result (*vrEventHandler)(Info*, char* buffer, std::uintptr_t);
  Result (*mediaTypeName)(Info*, char* buffer, std::uintptr_t);
  Result (*slot6)(Info*, std::uintptr_t, std::uintptr_t, std::uintptr_t);
};
// Each text is a template argument, so each instantiation is a separate stateless function that
// can sit in the table.
template <const char* Text>
Result copyText(Info*, char* buffer, std::uintptr_t) {
  std::strcpy(buffer, Text);
  return modlet::kOk;
}
constexpr char kEmptyText[] = "";
constexpr char kVrEventHandler[] =
    "VREvent symbol eventNameSymbol, integer param1, integer param2 -- send VR related event\n";
constexpr char kMediaTypeName[] = "QuickTime 4 Media";
Result infoThreeArguments(Info*, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  return modlet::kOk;
}
const InfoOps kInfoOps = {commonQuery,
                          commonAddRef,
                          commonRelease,
                          copyText<kEmptyText>,
                          copyText<kVrEventHandler>,
                          copyText<kMediaTypeName>,
                          infoThreeArguments};

// Each release puts the interface's own table back before the object is freed.
const InterfaceKind kAssetKind{&kAssetOps, sizeof(InterfaceObject), nullptr};
// Each interface object is a bare InterfaceObject with no extra state, because the slots reach the
// asset through the object's instance.
const InterfaceKind kStubAKind{&kStubAOps, sizeof(InterfaceObject), nullptr};
const InterfaceKind kStubBKind{&kStubBOps, sizeof(InterfaceObject), nullptr};
const InterfaceKind kInfoKind{&kInfoOps, sizeof(InterfaceObject), nullptr};

}  // namespace

// The tables are function-local statics, built on the first call and returned by reference for the
// life of the program.
const ClassEntry& assetClass() {
  static const InterfaceEntry interfaces[] = {
      {kIidAsset, createInterface<kAssetKind>},
      {kIidAssetSecond, createInterface<kStubAKind>},
      {kIidAssetThird, createInterface<kStubBKind>},
      {kIidAssetFourth, createInterface<kInfoKind>},
  };
  // This guards that AssetInstance fits in the instance size the entry below asks the host to
  // allocate.
  static_assert(sizeof(AssetInstance) <= sizeof(InstanceHeader) + 7 * sizeof(void*));
  // The instance size is the header plus seven pointers, and the final 4 must equal the number of
  // rows in interfaces.
  static const ClassEntry entry{
      kClsidQuickTimeAsset, std::uint32_t(sizeof(InstanceHeader) + 7 * sizeof(void*)),
      createAsset,          destroyAsset,
      interfaces,           4};
  return entry;
}

}  // namespace cinebox
