// The actor's lifetime, the notices of its member and the host's questions about it.
#include "sprite/quicktime_actor.h"

#include <algorithm>

#include "player/movie_player.h"

namespace cinebox {

namespace {

// The link installed through setSpritePlayerLink; while it is null, spritePlayerLink answers with
// a default whose methods do nothing.
SpritePlayerLink* installedLink = nullptr;

// Every actor alive, so that shutdown can take their players away before destroying them.
std::vector<QuickTimeActor*>& liveActors() {
  // A function-local static exists from its first use, so constructors can register here whatever
  // order other statics start in; the constructor adds to it and the destructor erases from it.
  static std::vector<QuickTimeActor*> actors;
  return actors;
}

}  // namespace

void DetachPlayersFromActors() {
  // This only clears each actor's pointer, so the player is neither stopped nor returned here. It
  // must run before the players are destroyed, so that no actor's destructor touches a destroyed
  // player.
  for (QuickTimeActor* actor : liveActors()) actor->detachPlayer();
}

void QuickTimeActor::detachPlayer() {
  // With player_ null, the destructor skips the whole stop-and-return step, and ReportChanges,
  // HitTest and changeNotice answer as for an actor without a player.
  player_ = nullptr;
}

SpritePlayerLink& spritePlayerLink() {
  static SpritePlayerLink none;
  // The fallback is a plain SpritePlayerLink: SetSpriteContext and AttachStageWindow do nothing,
  // and HandlePlayerMouse answers 0.
  return installedLink ? *installedLink : none;
}

void setSpritePlayerLink(SpritePlayerLink* link) {
  installedLink = link;
}

QuickTimeActor::QuickTimeActor(const PluginContext& context, void* actorInterface)
    : context_(context), interface_(actorInterface) {
  // Copying is deleted, so each live actor appears once and the destructor's erase removes exactly
  // this entry.
  liveActors().push_back(this);
}

QuickTimeActor::~QuickTimeActor() {
  // The actor leaves the live list first, so DetachPlayersFromActors no longer reaches an actor
  // that is being taken apart.
  std::erase(liveActors(), this);
  // The actor is removed from the member's record only while both asset_ and the record are set; a
  // kNoticeAsset with argument 0 has already cleared memberMedia_.
  if (asset_ && memberMedia_) memberMedia_->RemoveActor(this);
  if (player_) {
    player_->StopMovie();
    // The player's sprite context is cleared (null actor, null callback, channel 0) before the
    // player is handed back or deleted.
    spritePlayerLink().SetSpriteContext(*player_, nullptr, nullptr, 0);
    // A player goes back to the member's pool only when there is an asset and the player was never
    // made private. EnterSharedMode and script changes to tracks, hot spots, VR quality, warp mode
    // or callbacks set kActorPrivatePlayer, and such a player is deleted instead.
    if (asset_ && !(flags_ & kActorPrivatePlayer)) {
      player_->SetPlayerActive(false);
      asset_->returnPlayer(player_);
    } else {
      delete player_;
    }
    player_ = nullptr;
  }
  // This gives back the reference taken in SetSpriteCallback.
  if (spriteCallback_) spriteCallback_->ops->release(spriteCallback_);
  closeMovieFile();
}

void QuickTimeActor::redraw() const {
  if (spriteCallback_) spriteCallback_->ops->redraw(spriteCallback_);
}

void QuickTimeActor::stateChanged() const {
  if (spriteCallback_) spriteCallback_->ops->stateChanged(spriteCallback_);
}

modlet::Result QuickTimeActor::SetSpriteCallback(modlet::HostSpriteCallback* callback) {
  // addRef comes before release, so passing the callback that is already held never drops its
  // count to zero in between.
  if (callback) callback->ops->addRef(callback);
  // The earlier callback's reference is given back, not kept for ever.
  if (spriteCallback_) spriteCallback_->ops->release(spriteCallback_);
  spriteCallback_ = callback;
  // Only a scripting host is asked for the sprite number. Otherwise spriteNumber_ keeps its last
  // value (0 at first), and that value becomes the player's channel.
  if (callback && context_.hostKind() == kHostKindScripting) {
    void* face = nullptr;
    if (callback->ops->queryInterface(callback, &modlet::kIidHostSpriteNumber, &face) == modlet::kOk &&
        face) {
      auto* numbers = static_cast<modlet::HostSpriteNumber*>(face);
      numbers->ops->spriteNumber(numbers, &spriteNumber_);
      // The interface that queryInterface returned is released as soon as the number has been
      // read.
      numbers->ops->release(numbers);
    }
  }
  // The player learns the new sprite only if both a player and a callback are set; a null callback
  // leaves the player's earlier context in place.
  setPlayerSpriteContext();
  return modlet::kOk;
}

void QuickTimeActor::setPlayerSpriteContext() {
  if (player_ && spriteCallback_)
    spritePlayerLink().SetSpriteContext(*player_, interface_, spriteCallback_, int16_t(spriteNumber_));
}

// A null argument only forgets the current player; the old one is not stopped or returned.
void QuickTimeActor::takePlayer(MoviePlayer* player) {
  player_ = player;
  if (!player_) return;
  // The stage window is attached before the player is opened, and the sprite context is set last,
  // once the player is open.
  spritePlayerLink().AttachStageWindow(*player_);
  player_->EnsurePlayerOpen();
  setPlayerSpriteContext();
}

modlet::Result QuickTimeActor::Notify(uint32_t code, uintptr_t argument) {
  switch (code) {
    case kNoticePlayer:
      // The player pointer arrives packed in the uintptr_t argument.
      takePlayer(reinterpret_cast<MoviePlayer*>(argument));
      return modlet::kOk;
    case kNoticeClosePlayer:
      if (player_) player_->ClosePlayer();
      return modlet::kOk;
    case kNoticeSharedMode:
      return EnterSharedMode();
    case kNoticeMediaRecord:
      memberMedia_ = reinterpret_cast<MemberMedia*>(argument);
      if (memberMedia_) memberMedia_->AddActor(this);
      return modlet::kOk;
    case kNoticeAsset:
      // Honoured in shared mode too when the member goes, so a gone asset is never used.
      if (argument == 0 || !(flags_ & kActorShared)) asset_ = reinterpret_cast<ActorAsset*>(argument);
      // The member's record goes with its asset: the actor answers as without a member from now on.
      if (argument == 0) memberMedia_ = nullptr;
      return modlet::kOk;
    default:
      // Every other code is a change to a member setting, handled by changeNotice.
      return changeNotice(code);
  }
}

void QuickTimeActor::reopenMemberMovie() {
  // The player drops its movie and is opened again. kActorNeedsUpdate is then set, and setVisible
  // reads it before deactivating a hidden player.
  player_->SetPlayerMovie(nullptr);
  player_->EnsurePlayerOpen();
  flags_ |= kActorNeedsUpdate;
  if (flags_ & kActorShared) {
    // 2 and 1 are the positions of kSymAll and kSymController in kMouseLevels. A shared actor
    // therefore takes every click when the movie is VR or its controller's info has bit 0x400 set,
    // and otherwise only controller clicks.
    bool vrOrControllerClicks =
        player_->hasVrInstance() || (player_->controller() && (player_->controller()->info() & 0x400));
    player_->setMouseLevel(vrOrControllerClicks ? 2 : 1);
  }
}

modlet::Result QuickTimeActor::changeNotice(uint32_t code) {
  // In shared mode, EnterSharedMode has fixed the player's settings, so only a new file name still
  // reaches the player.
  if ((flags_ & kActorShared) && code != kNoticeFileName) return modlet::kOk;
  if (!player_ || !memberMedia_) return modlet::kOk;
  MoviePlayer& p = *player_;
  const MemberMedia& m = *memberMedia_;
  // The helper sets one player flag to the member's matching flag.
  auto copy = [&](uint32_t playerFlag, uint32_t memberFlag) {
    p.SetPlayerFlag(playerFlag, m.flag(memberFlag));
  };
  bool repaint = true;
  switch (code) {
    case kFlagController:
      // The controller follows the member only on a direct-to-stage player; the kFlagDirectToStage
      // case copies it when that mode is turned on.
      if (p.HasFlag(DirectToStage)) copy(ControllerVisible, kFlagController);
      break;
    case kFlagCrop:
      copy(Crop, kFlagCrop);
      break;
    case kFlagCenter:
      copy(Center, kFlagCenter);
      break;
    case kFlagVideo:
      copy(Video, kFlagVideo);
      break;
    case kFlagDirectToStage:
      copy(DirectToStage, kFlagDirectToStage);
      // Turning direct-to-stage on takes the member's frame rate and controller setting. Turning
      // it off sets the rate to 0 and hides the controller. Either way the player is deactivated
      // and the host is told, because GetCaps depends on this flag.
      if (m.flag(kFlagDirectToStage)) {
        p.SetPlayerFrameRate(m.frameRate());
        copy(ControllerVisible, kFlagController);
      } else {
        p.SetPlayerFrameRate(0);
        p.SetPlayerFlag(ControllerVisible, false);
      }
      p.SetPlayerActive(false);
      stateChanged();
      break;
    case kFlagInvertMask:
      copy(InvertMask, kFlagInvertMask);
      break;
    case kFlagLoop:
      copy(Loop, kFlagLoop);
      repaint = false;
      break;
    case kFlagPreload:
      copy(Preload, kFlagPreload);
      break;
    case kFlagSound:
      copy(Sound, kFlagSound);
      repaint = false;
      break;
    case kNoticeMask:
    case kFlagMaskFollowsInvert:
      // The member's cache was just emptied: the region is built again from the mask member.
      p.SetMask(m.GetMaskRegion());
      repaint = false;
      break;
    case kNoticeRotation:
      p.SetTransform(m.rotation(), p.translateH(), p.translateV(), p.scaleH(), p.scaleV());
      break;
    case kNoticeTranslation:
      p.SetTransform(p.rotation(), m.translateH(), m.translateV(), p.scaleH(), p.scaleV());
      break;
    case kNoticeScale:
      p.SetTransform(p.rotation(), p.translateH(), p.translateV(), m.scaleH(), m.scaleV());
      break;
    case kNoticeFrameRate:
      if (p.HasFlag(DirectToStage)) p.SetPlayerFrameRate(m.frameRate());
      repaint = false;
      break;
    case kNoticeStreaming:
      p.SetPlayerFlag(CueListDirty, true);
      // The cue list is marked dirty, and the rate is set again to its current value, converted
      // from fixed point to double by fix2X.
      p.SetPlayerRate(qt::fix2X(p.GetPlayerRate()));
      repaint = false;
      break;
    case kNoticeEditedMovie:
    case kNoticeFileName:
      reopenMemberMovie();
      break;
    default:  // paused at start is read by HandleEvent; anything else is not the actor's
      repaint = false;
      break;
  }
  if (repaint) redraw();
  return modlet::kOk;
}

modlet::Result QuickTimeActor::EnterSharedMode() {
  // kActorPrivatePlayer is set even when there is no player yet, so a later player is deleted by
  // the destructor rather than going back to the pool with these settings.
  flags_ |= kActorShared;
  if (player_) {
    MoviePlayer& p = *player_;
    p.SetPlayerFlag(Preload, false);
    p.SetPlayerFlag(DirectToStage, true);
    p.SetPlayerFlag(ControllerVisible, true);
    p.SetPlayerFlag(Crop, false);
    // Only the rotation is reset to 0; translation and scale are kept.
    p.SetTransform(0.0, p.translateH(), p.translateV(), p.scaleH(), p.scaleV());
    p.SetMask(nullptr);
    p.SetPlayerFlag(Video, true);
    p.SetEditingEnabled(true);
    p.SetPlayerFlag(Sound, true);
    p.SetPlayerFlag(Loop, false);
  }
  flags_ |= kActorPrivatePlayer;
  return modlet::kOk;
}

modlet::Result QuickTimeActor::GetCaps(modlet::SpriteCaps* caps) const {
  // Example: a member set to direct-to-stage and a visible actor give {kCapsDirect, 0, 2}; a
  // hidden actor or a missing member record gives {kCapsOffscreen, 0, 1}.
  const bool direct = memberMedia_ && memberMedia_->flag(kFlagDirectToStage) && (flags_ & kActorVisible);
  *caps = direct ? modlet::SpriteCaps{kCapsDirect, 0, 2} : modlet::SpriteCaps{kCapsOffscreen, 0, 1};
  return modlet::kOk;
}

modlet::Result QuickTimeActor::ReportChanges(modlet::SpriteChangeRecord* record,
                                             modlet::HostChangeTarget* target) {
  // Only records asking with askChanges equal to 1 are answered, and only when a player and a
  // target exist.
  if (!record || record->askChanges != 1 || !player_ || !target) return modlet::kOk;
  const bool vrMoving = player_->hasVrInstance() &&
                        (player_->vrTracking() || player_->vrPressInside() || player_->vrNodeEntered());
  // A change is reported while the VR view is tracking, pressed or entering a node, or while the
  // rate is nonzero; a stopped, still movie reports nothing.
  if (vrMoving || qt::fix2X(player_->GetPlayerRate()) != 0.0) target->ops->report(target, record);
  return modlet::kOk;
}

modlet::Result QuickTimeActor::HitTest(const modlet::HostPoint& point, int32_t* hit) const {
  *hit = player_ && player_->HitTestPlayer(int16_t(point.v), int16_t(point.h)) ? 1 : 0;
  return modlet::kOk;
}

}  // namespace cinebox
