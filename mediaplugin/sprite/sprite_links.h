// What a sprite's actor needs from code around it: its member's asset, and the player's mouse,
// stage-window and sprite-context side. The asset implements ActorAsset.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

namespace cinebox {

class MoviePlayer;

// The member's asset as its actors see it.
class ActorAsset {
 public:
  virtual ~ActorAsset() = default;
  // A lent player comes back to the member's pool.
  virtual void returnPlayer(MoviePlayer* player) = 0;
  virtual modlet::Result getMemberProperty(modlet::Symbol property, modlet::HostValue* out) = 0;
  virtual modlet::Result setMemberProperty(modlet::Symbol property, const modlet::HostValue* value) = 0;
  virtual modlet::Result callMemberMethod(modlet::Symbol method, std::int32_t count, modlet::HostValue* args,
                                          modlet::HostValue* result) = 0;
  // The member's cast library and member numbers, as the host's member reference gives them.
  virtual modlet::Result memberNumbers(std::int32_t& castLib, std::int32_t& member) = 0;
};

// The player's side of the sprite that the actor calls. The plug-in's start installs the link
// that reaches the player (PlayerSpriteLink); until then, and in tests, these do nothing.
class SpritePlayerLink {
 public:
  virtual ~SpritePlayerLink() = default;
  // The sprite behind a player; none (null actor, null callback, channel 0) when it goes.
  virtual void SetSpriteContext(MoviePlayer&, void* /*actorInterface*/, modlet::HostSpriteCallback*,
                                std::int16_t /*channel*/) {}
  virtual void AttachStageWindow(MoviePlayer&) {}
  // 1 when the player took the mouse event.
  virtual int HandlePlayerMouse(MoviePlayer&, modlet::SpriteEventRecord&) { return 0; }
};

// The link in use (never null); null puts the default back.
SpritePlayerLink& spritePlayerLink();
void setSpritePlayerLink(SpritePlayerLink* link);

}  // namespace cinebox
