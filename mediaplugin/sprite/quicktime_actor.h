// QuickTimeActor: one sprite on the stage showing a QuickTime member. It holds the sprite's movie
// player (lent by the member's pool, or its own once the sprite changed it), draws it into the
// host's graphics contexts, passes mouse events on, answers the sprite's script properties and
// methods and gives the caller direct control over playback.
#pragma once

#include <cstdint>
#include <vector>

#include <host/modlet_abi.h>

#include "frame/plugin_context.h"
#include "member/member_media.h"
#include "sprite/sprite_links.h"

namespace cinebox {

class MoviePlayer;

enum ActorFlag : uint32_t {
  kActorStartPending = 0x08,
  kActorNeedsUpdate = 0x10,
  kActorPrivatePlayer = 0x40,
  kActorShared = 0x80,
  kActorVisible = 0x100,
  kActorCursorSent = 0x200,
};
inline constexpr uint32_t kNewActorFlags = kActorVisible | kActorNeedsUpdate;
inline constexpr uint32_t kNoticeClosePlayer = 0x10000007;
inline constexpr uint32_t kNoticeStreaming = 0x10000;

inline constexpr uint32_t kCapsDirect = 0xF3;
inline constexpr uint32_t kCapsOffscreen = 0xFB;

class QuickTimeActor : public MediaActor {
 public:
  // `actorInterface` is the object the host holds for this actor (handed to the player's
  // sprite context); may be null in tests. The actor reaches the host through `context`.
  explicit QuickTimeActor(const PluginContext& context, void* actorInterface = nullptr);
  ~QuickTimeActor() override;
  QuickTimeActor(const QuickTimeActor&) = delete;
  QuickTimeActor& operator=(const QuickTimeActor&) = delete;

  // --- the actor interface ------------------------------------------------------------------
  modlet::Result GetProp(modlet::Symbol property, modlet::HostValue* out);
  modlet::Result SetProp(modlet::Symbol property, const modlet::HostValue* value);
  modlet::Result CallMethod(modlet::Symbol method, int32_t count, modlet::HostValue* args,
                            modlet::HostValue* result);
  modlet::Result SetSpriteCallback(modlet::HostSpriteCallback* callback);
  modlet::Result Notify(uint32_t code, uintptr_t argument);
  modlet::Result GetCaps(modlet::SpriteCaps* caps) const;
  modlet::Result ReportChanges(modlet::SpriteChangeRecord* record, modlet::HostChangeTarget* target);
  modlet::Result HitTest(const modlet::HostPoint& point, int32_t* hit) const;
  modlet::Result Draw(const modlet::SpriteDrawRecord& record, modlet::HostDrawingDestination* context);
  modlet::Result HandleEvent(modlet::SpriteEventRecord& event, const int32_t* playState, int32_t* handled);
  modlet::Result EnterSharedMode();

  // MediaActor: the member's notices arrive as Notify.
  modlet::Result mediaNotice(uint32_t notice, uintptr_t argument) override {
    return Notify(notice, argument);
  }

  // --- the playback interface ---------------------------------------------------------------
  modlet::Result SetMovieFile(const char* path);
  // The actor's properties, then the member's for those it does not know.
  modlet::Result SetCombinedProp(modlet::Symbol property, const modlet::HostValue* value);
  modlet::Result GetCombinedProp(modlet::Symbol property, modlet::HostValue* out);
  modlet::Result SetActive(bool on);
  modlet::Result TogglePlay();
  modlet::Result Play();
  modlet::Result Stop();
  modlet::Result Step(int32_t count);
  modlet::Result SetTempoFactor(double factor);
  // The movie's still at the rectangle: 32-bit pixels (blue, green, red, unused), top row first.
  modlet::Result GetImage(const modlet::HostRect& rect, std::vector<uint8_t>& pixels);

  // --- state --------------------------------------------------------------------------------
  MoviePlayer* player() const { return player_; }
  uint32_t flags() const { return flags_; }
  int32_t originV() const { return originV_; }
  int32_t originH() const { return originH_; }
  int32_t spriteNumber() const { return spriteNumber_; }
  int16_t movieFileRef() const { return movieFileRef_; }
  MemberMedia* memberMedia() const { return memberMedia_; }
  ActorAsset* asset() const { return asset_; }
  const PluginContext& context() const { return context_; }
  // The plug-in is shutting down and destroys the player: from now on the actor has none.
  void detachPlayer();

 private:
  // Properties and methods.
  modlet::Result getOwnProp(MoviePlayer& player, modlet::Symbol property, modlet::HostValue* out);
  modlet::Result setOwnProp(MoviePlayer& player, modlet::Symbol property, const modlet::HostValue* value);
  modlet::Result setVisible(const modlet::HostValue* value);
  modlet::Result callOwnMethod(MoviePlayer& player, int method, int32_t count, modlet::HostValue* args,
                               modlet::HostValue* result);

  // Notices.
  modlet::Result changeNotice(uint32_t code);
  void takePlayer(MoviePlayer* player);
  void reopenMemberMovie();
  void setPlayerSpriteContext();

  // Drawing and events.
  modlet::Result sendCursorCommand(bool memberCursor);
  void closeMovieFile();
  void redraw() const;
  void stateChanged() const;

  const PluginContext& context_;
  void* interface_;
  MoviePlayer* player_ = nullptr;
  modlet::HostSpriteCallback* spriteCallback_ = nullptr;
  ActorAsset* asset_ = nullptr;
  uint32_t flags_ = kNewActorFlags;
  int32_t originV_ = 0, originH_ = 0;
  int32_t spriteNumber_ = 0;
  MemberMedia* memberMedia_ = nullptr;
  int16_t movieFileRef_ = 0;
};

// Every live actor forgets its player (the shutdown destroys them all next).
void DetachPlayersFromActors();

}  // namespace cinebox
