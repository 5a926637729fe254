// Drawing a sprite into the host's graphics contexts, its events and the cursor command.
#include <gdi/gdi.h>

#include <string>

#include "frame/symbol_table.h"
#include "player/host_draw_destination.h"
#include "player/movie_player.h"
#include "sprite/quicktime_actor.h"

namespace cinebox {

namespace {

// Kinds 2, 3 and 5 are offscreen pixels; every other kind is a window on screen.
bool isOnScreen(std::uintptr_t kind) {
  return kind != modlet::kDrawDib && kind != modlet::kDrawOffscreenDc && kind != modlet::kDrawOffscreenOther;
}

qt::Rect quickTimeRect(const modlet::HostRect& r) {
  // The same int16_t narrowing as the playback interface uses.
  return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

DrawTarget drawTargetOf(const modlet::DrawDescription& description) {
  DrawTarget target;
  // The first five words of the host's native description are copied unchanged into the player's
  // draw target.
  for (int i = 0; i < 5; ++i) target.words[i] = description.words[i];
  return target;
}

template <typename Face>
struct Held {
  Face* face = nullptr;
  ~Held() {
    if (face) face->ops->release(face);
  }
};

// Runs `text` through the host's "do" handler.
modlet::Result runScript(const PluginContext& context, const std::string& text) {
  modlet::HostCallback* callback = context.callback();
  modlet::HostValues* values = context.values();
  // The callback, the host values and the symbol table are all needed; if any is missing,
  // kNotReady.
  if (!callback || !values || !context.symbols()) return modlet::kNotReady;
  Held<modlet::HostScripting> scripting;
  void* face = nullptr;
  modlet::Result result = callback->ops->queryInterface(callback, &modlet::kIidHostScripting, &face);
  if (result != modlet::kOk) return result;
  scripting.face = static_cast<modlet::HostScripting*>(face);
  Held<modlet::HostStage> stage;
  result = scripting.face->ops->stage(scripting.face, &stage.face);
  // A successful call that still yields no stage is reported as kOutOfMemory.
  if (result != modlet::kOk || !stage.face) return result != modlet::kOk ? result : modlet::kOutOfMemory;
  modlet::HostValue argument{};
  result = values->ops->fromText(values, text.c_str(), &argument);
  if (result != modlet::kOk) return result;
  // Calls the handler named by kSymDo with one argument, the text as a host value; the argument is
  // released after the call whatever its result.
  result = stage.face->ops->callHandler(stage.face, context.symbols()[kSymDo], 1, &argument, nullptr);
  values->ops->releaseValue(values, &argument);
  return result;
}

}  // namespace

modlet::Result QuickTimeActor::Draw(const modlet::SpriteDrawRecord& record,
                                    modlet::HostDrawingDestination* context) {
  // An actor with no player, no context or without the visible flag draws nothing and reports
  // success.
  if (!player_ || !context || !(flags_ & kActorVisible)) return modlet::kOk;
  MoviePlayer& p = *player_;
  const bool direct = p.HasFlag(DirectToStage);
  const bool shared = flags_ & kActorShared;
  modlet::DrawDescription description{};
  context->ops->nativeDescription(context, &description);
  // A direct-to-stage player draws only into on-screen kinds and any other player only into
  // offscreen kinds; a mismatched call returns kOk without drawing.
  if (isOnScreen(description.words[0]) != direct) return modlet::kOk;

  qt::Rect rect = quickTimeRect(record.rect);
  // For a window DC, the negated window origin is stored and the rect is moved by it; HandleEvent
  // adds the same offset to event coordinates. For example, a window origin x of 5 gives originH_
  // = -5.
  if (description.words[0] == modlet::kDrawWindowDc) {
    gdi::Point origin{};
    gdi::getWindowOrgEx(gdi::Hdc(description.words[1]), &origin);
    originH_ = -origin.x;
    originV_ = -origin.y;
    rect = qt::movedRect(rect, int16_t(originH_), int16_t(originV_));
  } else {
    originH_ = originV_ = 0;
  }
  p.SetBackColor(record.colours[1]);

  // An open movie without picture shows its controller bar only, at the bottom of the sprite.
  const bool barOnly = shared && p.movie() && !p.HasVisualBox();
  // For example, a sprite bottom of 200 and a bar height of 16 put the top at 184.
  if (barOnly) rect.top = int16_t(rect.bottom - p.controllerBarHeight());
  p.SetSpriteRect(rect);
  if (direct)
    p.SetDrawWindow(description.words[2]);
  else
    p.SetDrawTarget(drawTargetOf(description));

  p.EnsurePlayerOpen();
  // True when the player was not active before this drawing; it is read before SetPlayerActive
  // changes it.
  const bool activated = !p.HasFlag(Active);
  p.SetPlayerActive(true);
  // The cursor command goes out once, because sendCursorCommand sets kActorCursorSent whatever its
  // result.
  if (!(flags_ & kActorCursorSent)) sendCursorCommand(true);
  // A movie reopened since the player became active (the member's file changed) starts inactive.
  if (flags_ & kActorNeedsUpdate) p.ReactivatePlayer();
  // The player is tasked when an update is pending, or when the host marks a fresh frame for a
  // direct-to-stage player.
  const bool fresh = (flags_ & kActorNeedsUpdate) || ((record.flags & modlet::kDrawFreshFrame) && direct);
  if (fresh) {
    p.TaskPlayer();
    flags_ &= ~kActorNeedsUpdate;
  }
  if (!direct) {
    uint8_t colours[8];
    for (int c = 0; c < 2; ++c)
      for (int b = 0; b < 4; ++b) colours[4 * c + b] = uint8_t(record.colours[c] >> (8 * b));
    p.DrawPlayer(DrawContext{context}, record.ink, colours);
  }
  if (barOnly) {
    // The area above the bar is filled black, in the host's own coordinates, which are not shifted
    // by the window origin.
    const gdi::Rect above{record.rect.left, record.rect.top, record.rect.right,
                          record.rect.bottom - p.controllerBarHeight()};
    gdi::fillRect(gdi::Hdc(description.words[1]), &above, gdi::getStockObject(gdi::kBlackBrush));
  }
  // A movie asked to play before its first drawing starts now: the cue points at its start reach
  // scripts in this frame, not the next.
  if (activated) p.DrainPlayerEvents();
  return modlet::kOk;
}

modlet::Result QuickTimeActor::HandleEvent(modlet::SpriteEventRecord& event, const int32_t* playState,
                                           int32_t* handled) {
  if (!(flags_ & kActorVisible)) return modlet::kOk;
  // The offset stored by the last Draw is applied, so events line up with the moved sprite rect.
  event.v += originV_;
  event.h += originH_;
  // Playing only when the host passed a play state that equals 1.
  const bool playing = playState && *playState == 1;
  switch (event.kind) {
    case modlet::kSpriteEventPlayState:
      if (playing) flags_ |= kActorStartPending;
      break;
    case modlet::kSpriteEventStopped:
      if (flags_ & kActorCursorSent) sendCursorCommand(false);
      if (player_) player_->StopMovie();
      break;
    case modlet::kSpriteEventBegin:
      flags_ |= kActorStartPending;
      break;
    case modlet::kSpriteEventEnd:
      if (player_) player_->StopMovie();
      break;
    case modlet::kSpriteEventStageReset:
    case modlet::kSpriteEventStageMoved:
    // After a stage change the player is reattached to the stage window, deactivated and left
    // without a movie, and the actor is marked as having a private player.
    case modlet::kSpriteEventStageRebuilt:
      if (player_) {
        spritePlayerLink().AttachStageWindow(*player_);
        player_->SetPlayerActive(false);
        player_->SetPlayerMovie(nullptr);
      }
      flags_ |= kActorPrivatePlayer;
      break;
    default:
      break;
  }
  // A pending start is used up on every call; it plays only for a playing state or a begin event,
  // on a non-shared actor with a player, and when the member does not hold it (paused at start, or
  // controller together with direct to stage).
  if (flags_ & kActorStartPending) {
    flags_ &= ~kActorStartPending;
    const bool memberHolds =
        memberMedia_ && (memberMedia_->flag(kFlagPausedAtStart) ||
                         (memberMedia_->flag(kFlagController) && memberMedia_->flag(kFlagDirectToStage)));
    if ((playing || event.kind == modlet::kSpriteEventBegin) && !(flags_ & kActorShared) && !memberHolds &&
        player_)
      player_->PlayMovie();
  }
  // Every visible event reaches the player's mouse handling, and the count it took is passed back
  // through handled.
  const int took = player_ ? spritePlayerLink().HandlePlayerMouse(*player_, event) : 0;
  if (handled) *handled = took;
  return modlet::kOk;
}

modlet::Result QuickTimeActor::sendCursorCommand(bool memberCursor) {
  modlet::Result result = modlet::kOk;
  // Nothing is sent unless the player has a VR instance and the host is of the scripting kind;
  // that case still answers kOk.
  if (!player_ || !player_->hasVrInstance() || context_.hostKind() != kHostKindScripting) {
    result = modlet::kOk;
  } else if (!asset_ || !spriteCallback_) {
    result = modlet::kOutOfMemory;
  } else {
    // This builds, for example, "set the cursor of sprite 3 = member 7 of castlib 1", or "= 1" to
    // restore the default.
    std::string text = "set the cursor of sprite " + std::to_string(spriteNumber_) + " = ";
    if (memberCursor) {
      int32_t castLib = 0, member = 0;
      result = asset_->memberNumbers(castLib, member);
      text += "member " + std::to_string(member) + " of castlib " + std::to_string(castLib);
    } else {
      text += "1";
    }
    // The script runs only if looking up the member numbers succeeded.
    if (result == modlet::kOk) result = runScript(context_, text);
  }
  // The flag is set on every path, so Draw does not send the command again.
  flags_ |= kActorCursorSent;
  return result;
}

}  // namespace cinebox
