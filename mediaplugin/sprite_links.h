// What a sprite's actor needs from code around it: its member's asset, and the player's event and
// VR side. The asset implements ActorAsset; the player's event and VR code installs a
// SpritePlayerLink. Until it does, the default link answers as for a movie without VR.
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

// The VR quality selectors and the VR procedure kinds scripts name.
inline constexpr int kVrStaticQuality = 1;
inline constexpr int kVrMotionQuality = 2;
inline constexpr int kVrCallbackKinds = 6;

class SpritePlayerLink {
 public:
  virtual ~SpritePlayerLink() = default;

  // The sprite behind a player; none (null actor, null callback, channel 0) when it goes.
  virtual void SetSpriteContext(MoviePlayer&, void* /*actorInterface*/, modlet::HostSpriteCallback*,
                                std::int16_t /*channel*/) {}
  virtual void AttachStageWindow(MoviePlayer&) {}
  // 1 when the player took the mouse event.
  virtual int HandlePlayerMouse(MoviePlayer&, modlet::SpriteEventRecord&) { return 0; }

  // VR: tracking, pressed inside or a node just entered.
  virtual bool IsVrMoving(MoviePlayer&) { return false; }
  virtual bool IsVRObjectNode(MoviePlayer&) { return false; }
  virtual std::int32_t GetVRNode(MoviePlayer&) { return 0; }
  virtual void GoToVRNode(MoviePlayer&, std::int32_t) {}
  virtual double GetVRPan(MoviePlayer&) { return 0.0; }
  virtual double GetVRTilt(MoviePlayer&) { return 0.0; }
  virtual double GetVRFieldOfView(MoviePlayer&) { return 0.0; }
  virtual void SetVRPan(MoviePlayer&, double) {}
  virtual void SetVRTilt(MoviePlayer&, double) {}
  virtual void SetVRFieldOfView(MoviePlayer&, double) {}
  virtual int GetVRQuality(MoviePlayer&, int /*selector*/) { return 1; }
  virtual void SetVRQuality(MoviePlayer&, int /*selector*/, int /*level*/) {}
  virtual int GetVRWarpMode(MoviePlayer&) { return 2; }
  virtual void SetVRWarpMode(MoviePlayer&, int) {}
  virtual modlet::Symbol VRCallback(MoviePlayer&, int /*kind*/) { return 0; }
  virtual void InstallVRCallback(MoviePlayer&, int /*kind*/, modlet::Symbol) {}
  virtual void SwingVR(MoviePlayer&, double /*pan*/, double /*tilt*/, double /*fieldOfView*/,
                       std::int32_t /*speed*/) {}
  virtual void EnableVRHotSpot(MoviePlayer&, std::int32_t /*id*/, bool) {}
  virtual modlet::HostRect GetVRHotSpotRect(MoviePlayer&, std::int32_t /*id*/) { return {}; }
  virtual std::int32_t VRPointToHotSpot(MoviePlayer&, std::int16_t /*v*/, std::int16_t /*h*/) { return 0; }
  virtual void NudgeVR(MoviePlayer&, std::int32_t /*degrees*/) {}
};

// The link in use (never null); null puts the default back.
SpritePlayerLink& spritePlayerLink();
void setSpritePlayerLink(SpritePlayerLink* link);

}  // namespace cinebox
