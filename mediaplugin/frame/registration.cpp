/*
 * Writes the plug-in's entries into the host's registry cache and provides the ModletRegistrar
 * class that does it. The host calls registerClasses through the registration interface, and it
 * runs the four register functions through the same ops table. So each slot of kRegistrationOps
 * decides which function runs, and registerClasses stops at the first nonzero result. Each
 * function adds one entry per class and interface with addEntry, then fills that entry's
 * dictionary with put calls. registerAsset also calls loadIcon through the table to copy bitmap
 * resources into the entry.
 */
#include "frame/registration.h"

#include <host/resources.h>

#include "frame/classes.h"

namespace cinebox {

namespace {

using modlet::HostDict;
using modlet::HostRegistryCache;
using modlet::Registration;

// One row per kind of asset; the keys from "Name" on are the same for every row.
struct AssetKind {
  const char* symbol;
  const char* displayName;
  const char* category;
  std::int32_t actorType;
  std::uint32_t capabilities;
  const char* colourIcon;
  const char* blackAndWhiteIcon;
};
// registerAsset writes one asset entry per row, so this single row gives one entry.
const AssetKind kAssetKinds[] = {
    {"QuickTimeMedia", "QuickTime...", "Media", 1, 0xF036, kColourIconName, kBlackAndWhiteIconName},
};

// Boolean keys are written as this one byte, and put receives its address.
const std::uint8_t kTrue = 1;

Result putText(HostDict* dict, const char* key, const char* text) {
  return dict->ops->put(dict, modlet::kDictText, text, 0, key);
}
// size is passed to the dictionary as given: 0 for actorType and the load options, 4 for the sound
// engine priority.
Result putInteger(HostDict* dict, const char* key, std::int32_t value, std::uint32_t size) {
  return dict->ops->put(dict, modlet::kDictInteger, &value, size, key);
}
Result putTrue(HostDict* dict, const char* key) {
  return dict->ops->put(dict, modlet::kDictBoolean, &kTrue, 1, key);
}

// The cache's result goes to *result and the new dictionary is returned. dict stays null when the
// cache gives none, and callers test that separately from the result.
HostDict* addEntry(HostRegistryCache* cache, HostDict* modletDict, const Guid& classId, const Guid& iid,
                   Result* result) {
  HostDict* dict = nullptr;
  *result = cache->ops->addEntry(cache, modletDict, &classId, &iid, &dict);
  return dict;
}

Result registerClasses(Registration* self, HostRegistryCache* cache, HostDict* modletDict) {
  using Slot = Result (*)(Registration*, HostRegistryCache*, HostDict*);
  const Slot order[] = {self->ops->registerStartup, self->ops->registerAsset, self->ops->registerScripting,
                        self->ops->registerSoundEngine};
  for (Slot slot : order)
    if (const Result r = slot(self, cache, modletDict)) return r;
  return modlet::kOk;
}

Result registerStartup(Registration*, HostRegistryCache* cache, HostDict* modletDict) {
  Result ignored;
  HostDict* dict = nullptr;
  // All three interfaces get an entry under the lifetime keeper class, and each result is dropped.
  // Only the last entry's dictionary is kept for the keys below.
  for (const Guid& iid : {modlet::kIidStartupShutdown, modlet::kIidStartupNothing, modlet::kIidStartupLoad})
    dict = addEntry(cache, modletDict, kClsidLifetimeKeeper, iid, &ignored);
  // Without a dictionary for the last entry its keys cannot be written; the registrations after
  // this one still go ahead.
  if (!dict) return modlet::kOk;
  // The two put results are or-ed, so the return is nonzero when either put failed.
  return putInteger(dict, "ModletLoadControlOptions", 2, 0) | putTrue(dict, "safeForZapstream");
}

Result registerAsset(Registration* self, HostRegistryCache* cache, HostDict* modletDict) {
  for (const AssetKind& kind : kAssetKinds) {
    Result r;
    HostDict* dict = addEntry(cache, modletDict, kClsidQuickTimeAsset, kIidAsset, &r);
    if (r) return r;
    if (!dict) return modlet::kOutOfMemory;
    // The capabilities are written low byte first: 0xF036 becomes the bytes 36 F0 00 00.
    const std::uint8_t caps[4] = {std::uint8_t(kind.capabilities), std::uint8_t(kind.capabilities >> 8),
                                  std::uint8_t(kind.capabilities >> 16),
                                  std::uint8_t(kind.capabilities >> 24)};
    // The || chain stops at the first failing put and returns its code, so the keys after it are
    // not written.
    if ((r = putText(dict, "symbolString", kind.symbol)) ||
        (r = putText(dict, "displayNameString", kind.displayName)) ||
        (r = putText(dict, "displayCategoryString", kind.category)) ||
        (r = putInteger(dict, "actorType", kind.actorType, 0)) ||
        (r = dict->ops->put(dict, modlet::kDictBytes, caps, sizeof caps, "assetCaps")) ||
        (r = putTrue(dict, "safeForZapstream")))
      return r;
    // The icon results are not checked, so a missing bitmap leaves the entry without that icon and
    // registration goes on.
    self->ops->loadIcon(self, dict, kind.colourIcon, 1);
    self->ops->loadIcon(self, dict, kind.blackAndWhiteIcon, 0);
    if ((r = putText(dict, "Name", "QuickTime")) || (r = putText(dict, "Format", "kKivCfFormat_MooV")) ||
        (r = putText(dict, "FileCreator", "????")) || (r = putText(dict, "FileTypes", "MooV")) ||
        (r = putText(dict, "MacScrapTypes", "MooV")) ||
        (r = putText(dict, "FileExts", "*.avi;*.mov;*.mpg;*.mpeg;*.flc;*.fli;*.rtsp")))
      return r;
  }
  return modlet::kOk;
}

Result registerScripting(Registration*, HostRegistryCache* cache, HostDict* modletDict) {
  Result r;
  HostDict* dict = addEntry(cache, modletDict, kClsidQuicktimeSupportObject, modlet::kIidScripting, &r);
  if (r) return r;
  if (!dict) return modlet::kOutOfMemory;
  return putText(dict, "msgTable", kScriptingMethodTable) | putTrue(dict, "safeForZapstream");
}

Result registerSoundEngine(Registration*, HostRegistryCache* cache, HostDict* modletDict) {
  Result r;
  HostDict* dict = addEntry(cache, modletDict, kClsidMixEngine, modlet::kIidSoundEngine, &r);
  if (r) return r;
  if (!dict) return modlet::kOutOfMemory;
  if ((r = putText(dict, "KivSoundEngine_Name", "QT3Mix")) ||
      (r = putInteger(dict, "KivSoundEngine_Priority", 50, 4)))
    return r;
  return putTrue(dict, "safeForZapstream");
}

Result loadIcon(Registration* self, HostDict* dict, const char* resourceName, std::int32_t colour) {
  // The callback belongs to the owning instance. begin and end bracket the resource lookup in this
  // library's module, and the token from begin is passed back to end on every path.
  modlet::HostCallback* callback = ownerOf(self)->callback;
  std::uintptr_t token = 0;
  void* module = callback->ops->beginResourceUse(callback, moduleHandle(), &token);
  Result result = modlet::kOk;
  // A null name is looked up as an empty name. No bitmap found gives kBadArgument, and a null dict
  // gives kOk without writing anything.
  const auto bitmap = host::findResource(module, kBitmapResourceType, resourceName ? resourceName : "");
  if (!bitmap) {
    result = modlet::kBadArgument;
  } else if (dict) {
    result = dict->ops->put(dict, modlet::kDictBytes, bitmap->data(), std::uint32_t(bitmap->size()),
                            colour ? "colorIcon" : "BWIcon");
  }
  callback->ops->endResourceUse(callback, moduleHandle(), token);
  return result;
}

// The aggregate order follows RegistrationOps' member order. registerClasses and registerAsset
// call through these slots, so a misplaced entry changes which function runs.
const modlet::RegistrationOps kRegistrationOps = {commonQuery,       commonAddRef,  commonRelease,
                                                  registerClasses,   registerAsset, registerStartup,
                                                  registerScripting, loadIcon,      registerSoundEngine};
const InterfaceKind kRegistrationKind{&kRegistrationOps, sizeof(InterfaceObject), nullptr};

}  // namespace

// Built once, on the first call. A registrar instance is a bare header with one interface,
// registration.
const ClassEntry& registrarClass() {
  static const InterfaceEntry interfaces[] = {{modlet::kIidRegistration, createInterface<kRegistrationKind>}};
  static const ClassEntry entry{
      kClsidModletRegistrar, sizeof(InstanceHeader), createNothing, destroyNothing, interfaces, 1};
  return entry;
}

}  // namespace cinebox
