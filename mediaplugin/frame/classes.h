// The plug-in's seven classes, each defined beside its operations.
#pragma once

#include "frame/modlet_frame.h"

namespace cinebox {

// Class ids. walkClassTable matches its filter against a ClassEntry's id field.
inline constexpr Guid kClsidModletRegistrar = modlet::guid("10B4A09E-A394-11D1-90A6-000502768F1D");
inline constexpr Guid kClsidQuickTimeAsset = modlet::guid("DBFBE8A8-A393-11D1-90A6-000502768F1D");
inline constexpr Guid kClsidQuickTimeActor = modlet::guid("E66BB3F4-A393-11D1-90A6-000502768F1D");
inline constexpr Guid kClsidLifetimeKeeper = modlet::guid("027220D8-A394-11D1-90A6-000502768F1D");
inline constexpr Guid kClsidQuicktimeSupportObject = modlet::guid("F58E90D6-A393-11D1-90A6-000502768F1D");
inline constexpr Guid kClsidMixEngine = modlet::guid("E7AA6322-317E-11D2-B6D3-00A0C920A2EE");
inline constexpr Guid kClsidPaletteWatcher = modlet::guid("D2296482-5969-11D2-B6E8-00A0C920A2EE");

// Interface ids. kIidActor and kIidActorPlayback are the host ABI's own ids under local names.
inline constexpr Guid kIidAsset = modlet::guid("AC401E5C-0001-A855-0000-0800072C6326");
inline constexpr Guid kIidAssetSecond = modlet::guid("234E2A70-1AD7-11D2-A718-00A0C98B9FF5");
inline constexpr Guid kIidAssetThird = modlet::guid("FD82A7E2-FDED-11D0-885F-00059A206D9E");
inline constexpr Guid kIidAssetFourth = modlet::guid("161D29AC-438C-11D0-8A0E-080007F78FBF");
inline constexpr Guid kIidActor = modlet::kIidActor;
inline constexpr Guid kIidActorPlayback = modlet::kIidSpritePlayback;

// classTable stores the addresses these return in a static array on its first call, in this order.
// Each must return an object that lives as long as the table is used.
const ClassEntry& registrarClass();
const ClassEntry& assetClass();
const ClassEntry& actorClass();
const ClassEntry& lifetimeKeeperClass();
const ClassEntry& supportObjectClass();
const ClassEntry& mixEngineClass();
const ClassEntry& paletteWatcherClass();

// A class whose instance is the header alone and whose create and destroy do nothing.
Result createNothing(InstanceHeader* instance);
// createNothing ignores its instance and answers kOk. destroyNothing ignores its instance as well.
void destroyNothing(InstanceHeader* instance);

}  // namespace cinebox
