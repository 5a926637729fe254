// The member side of a media Modlet as host and plug-in share it: the asset interface the host
// calls for each cast member (slots 3 to 40) and the member editor the host supplies; the actor
// interface the asset talks to is in modlet_abi.h. Slot positions are pinned as in modlet_abi.h.
#pragma once

#include "host/modlet_abi.h"

namespace modlet {

// The asset interface id, the one a media Modlet's member object answers to; the next three are
// further asset-side interface ids, and the member editor has both a class id and an interface id.
inline constexpr Guid kIidAsset = guid("AC401E5C-0001-A855-0000-0800072C6326");
inline constexpr Guid kIidAssetStubA = guid("234E2A70-1AD7-11D2-A718-00A0C98B9FF5");
inline constexpr Guid kIidAssetStubB = guid("FD82A7E2-FDED-11D0-885F-00059A206D9E");
inline constexpr Guid kIidAssetInfo = guid("161D29AC-438C-11D0-8A0E-080007F78FBF");
inline constexpr Guid kClsidMemberEditor = guid("AFC9DEC1-1D65-11D1-A226-00A02453444C");
inline constexpr Guid kIidMemberEditor = guid("AFC9DEC2-1D65-11D1-A226-00A02453444C");

struct Asset;
// Slot order is the calling contract: slots 0 to 2 come from MODLET_COMMON_SLOTS, so
// getMemberProperty is slot 3. Inserting, removing or reordering a field moves every later slot
// and trips the asserts below.
struct AssetOps {
  MODLET_COMMON_SLOTS(Asset);
  Result (*getMemberProperty)(Asset* self, Symbol property, HostValue* out);
  Result (*setMemberProperty)(Asset* self, Symbol property, const HostValue* value);
  // `arguments` holds `count` values, and the answer goes to `result`.
  Result (*callMemberMethod)(Asset* self, Symbol method, std::int32_t count, HostValue* arguments,
                             HostValue* result);
  Result (*setAssetSite)(Asset* self, Object* site);
  Result (*assetNotice)(Asset* self, std::uint32_t code, std::uintptr_t argument);
  Result (*getMediaRect)(Asset* self, HostRect* out);
  Result (*editMedia)(Asset* self, std::uint32_t flags);
  // The numbered slots keep the later named entries at their pinned positions; they must stay even
  // though they have no names.
  Result (*slot10)(Asset* self, std::uintptr_t);
  Result (*mediaFileChanged)(Asset* self, std::uintptr_t);
  Result (*purgeMedia)(Asset* self);
  Result (*resolveMediaFile)(Asset* self, std::uintptr_t* out);
  Result (*slot14)(Asset* self, std::uintptr_t* out);
  Result (*writeStoredData)(Asset* self, HostStream* stream);
  Result (*readStoredData)(Asset* self, HostStream* stream);
  Result (*slot17)(Asset* self);
  Result (*slot18)(Asset* self, std::uintptr_t* out);
  Result (*getStoredSize)(Asset* self, std::int32_t* out);
  Result (*newActor)(Asset* self, Actor** out);
  Result (*slot21)(Asset* self, std::uintptr_t);
  Result (*openEditor)(Asset* self);
  Result (*closeEditor)(Asset* self, std::int32_t tellEditor, std::uintptr_t);
  Result (*slot24)(Asset* self);
  Result (*drawThumbnail)(Asset* self, HostDrawingDestination* context, const HostRect* rect);
  Result (*slot26)(Asset* self, std::uintptr_t, std::uintptr_t);
  Result (*slot27)(Asset* self, std::uintptr_t, std::uintptr_t);
  Result (*slot28)(Asset* self, std::uintptr_t, std::uintptr_t);
  // Unlike most slots, this and the other std::int32_t slots answer a number instead of a Result.
  std::int32_t (*isMediaValid)(Asset* self);
  Result (*reportMediaBox)(Asset* self);
  Result (*markMediaChanged)(Asset* self);
  std::int32_t (*isMediaValidUnchecked)(Asset* self);
  Result (*getEditingActor)(Asset* self, Actor** out);
  Result (*releaseObject)(Asset* self, Object* object);
  Result (*setEditedMovie)(Asset* self, Actor* actor);
  Result (*saveEditedMovie)(Asset* self);
  std::int32_t (*hasNoFile)(Asset* self);
  std::int32_t (*hasEditedMovie)(Asset* self);
  std::int32_t (*hasEditedMovieToo)(Asset* self);
  Result (*linkMovieFile)(Asset* self, const char* path, std::int32_t force);
};
// The host reaches every asset method through this table pointer, the object's first field,
// passing the object back as `self`.
struct Asset {
  const AssetOps* ops;
};
// These asserts pin the slots. For example, linkMovieFile at 40 follows 38 asset fields counted
// from slot 3, giving 41 slots in all.
MODLET_ASSERT_SLOT(AssetOps, getMemberProperty, 3);
MODLET_ASSERT_SLOT(AssetOps, setAssetSite, 6);
MODLET_ASSERT_SLOT(AssetOps, writeStoredData, 15);
MODLET_ASSERT_SLOT(AssetOps, getStoredSize, 19);
MODLET_ASSERT_SLOT(AssetOps, newActor, 20);
MODLET_ASSERT_SLOT(AssetOps, drawThumbnail, 25);
MODLET_ASSERT_SLOT(AssetOps, isMediaValid, 29);
MODLET_ASSERT_SLOT(AssetOps, getEditingActor, 33);
MODLET_ASSERT_SLOT(AssetOps, linkMovieFile, 40);

struct MemberEditor;
struct MemberEditorOps {
  MODLET_COMMON_SLOTS(MemberEditor);
  Result (*open)(MemberEditor* self, Asset* asset, HostAssetSite* site, const Symbol* symbols);
  // Three reserved entries fill slots 4 to 6, so close lands on slot 7 as asserted below.
  Reserved slot4, slot5, slot6;
  Result (*close)(MemberEditor* self);
};
struct MemberEditor {
  const MemberEditorOps* ops;
};
MODLET_ASSERT_SLOT(MemberEditorOps, open, 3);
MODLET_ASSERT_SLOT(MemberEditorOps, close, 7);

}  // namespace modlet
