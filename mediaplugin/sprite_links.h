// What a sprite's actor needs from code around it: its member's asset, and the player's mouse and
// stage-window side. The asset implements ActorAsset; the mouse code installs a SpritePlayerLink.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

namespace cinebox {

class MoviePlayer;

// The member's asset interface as its actors call it: the first five slots of the asset
// interface. Not counted: the asset clears its actors' link before it goes.
struct AssetFace;
struct AssetFaceOps {
  MODLET_COMMON_SLOTS(AssetFace);
  modlet::Result (*getMemberProperty)(AssetFace* self, modlet::Symbol property, modlet::HostValue* out);
  modlet::Result (*setMemberProperty)(AssetFace* self, modlet::Symbol property, const modlet::HostValue* value);
  modlet::Result (*callMemberMethod)(AssetFace* self, modlet::Symbol method, std::int32_t count,
                                     modlet::HostValue* args, modlet::HostValue* result);
  modlet::Result (*setAssetSite)(AssetFace* self, modlet::Object* site);
  modlet::Result (*assetNotice)(AssetFace* self, std::uint32_t code, std::uintptr_t argument);
};
struct AssetFace {
  const AssetFaceOps* ops;
};
MODLET_ASSERT_SLOT(AssetFaceOps, assetNotice, 7);

class ActorAsset {
 public:
  explicit ActorAsset(AssetFace* face) : face_(face) {}
  AssetFace* face() const { return face_; }
  // A lent player comes back to the member's pool.
  void returnPlayer(MoviePlayer* player);
  modlet::Result getMemberProperty(modlet::Symbol property, modlet::HostValue* out);
  modlet::Result setMemberProperty(modlet::Symbol property, const modlet::HostValue* value);
  modlet::Result callMemberMethod(modlet::Symbol method, std::int32_t count, modlet::HostValue* args,
                                  modlet::HostValue* result);
  // The member's cast library and member numbers, from the member-reference interface the
  // member's side answers.
  modlet::Result memberNumbers(std::int32_t& castLib, std::int32_t& member);

 private:
  AssetFace* face_;
};

// The player's side of the sprite that the actor calls; the mouse and stage-window code installs
// its own link. The default one records nothing: the stage window stays unregistered and the
// player takes no mouse event.
class SpritePlayerLink {
 public:
  virtual ~SpritePlayerLink() = default;
  // The sprite behind a player; none (null actor, null callback, channel 0) when it goes.
  virtual void SetSpriteContext(MoviePlayer& player, void* actorInterface, modlet::HostSpriteCallback* callback,
                                std::int16_t channel);
  virtual void AttachStageWindow(MoviePlayer&) {}
  // 1 when the player took the mouse event.
  virtual int HandlePlayerMouse(MoviePlayer&, modlet::SpriteEventRecord&) { return 0; }
};

// The link in use (never null); null puts the default back.
SpritePlayerLink& spritePlayerLink();
void setSpritePlayerLink(SpritePlayerLink* link);

}  // namespace cinebox
