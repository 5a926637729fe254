// Mouse events that reach a movie sprite: to QuickTime VR for panoramas drawn offscreen, else to
// the movie controller as window messages; then the events QuickTime queued meanwhile are sent.
#include "player/movie_player.h"

namespace cinebox {
namespace {

// The window message for a host event kind; 0 for kinds that are only idle time.
uint32_t messageOfKind(int32_t kind) {
  switch (kind) {
    case kMouseDown:
      return kMessageLeftButtonDown;
    case kMouseDoubleClick:
      return kMessageLeftDoubleClick;
    case kMouseUp:
    case kRightMouseDown:
      return kMessageRightButtonDown;
    case kRightDoubleClick:
      return kMessageRightDoubleClick;
    case kRightMouseUp:
      return kMessageRightButtonUp;
    default:
      return 0;
  }
}

bool inside(const qt::Rect& rect, int v, int h) {
  return h >= rect.left && h < rect.right && v >= rect.top && v < rect.bottom;
}

}  // namespace

bool MoviePlayer::HandlePlayerMouse(const HostMouseEvent& event, const void*) {
  bool usedUp = vrInstance_ && !HasFlag(DirectToStage) && (mouseLevel_ == 2 || mouseLevel_ == 3)
                    ? HandleVrMouse(event)
                    : HandleControllerMouse(event);
  DrainPlayerEvents();
  return usedUp;
}

bool MoviePlayer::HandleVrMouse(const HostMouseEvent& event) {
  int v = event.v, h = event.h;
  SpriteToMoviePoint(v, h);
  bool within = v > 0 && h > 0 && h < naturalBox_.right && v < naturalBox_.bottom;
  if (!(event.buttons & kPressedButtons))
    vrPressInside_ = false;
  else if (within)
    vrPressInside_ = true;
  qt::Point point{int16_t(v), int16_t(h)};
  void* window = reinterpret_cast<void*>(window_);
  const VrRoutines& routines = vr();
  switch (event.kind) {
    case kMouseDown:
      routines.QTVRMouseDown(vrInstance_, point, event.when, event.modifiers, nullptr, window);
      vrTracking_ = true;
      break;
    case kMouseUp:
    case kMouseUpOutside:
      routines.QTVRMouseUpExtended(vrInstance_, point, nullptr, window, event.when, event.modifiers);
      vrTracking_ = false;
      break;
    case kMouseEnter:
      routines.QTVRMouseEnter(vrInstance_, point, nullptr, window);
      break;
    case kMouseLeave:
      routines.QTVRMouseLeave(vrInstance_, point, window);
      break;
    default:
      if (vrTracking_)
        routines.QTVRMouseStillDownExtended(vrInstance_, point, nullptr, window, event.when, event.modifiers);
      else if (within)
        routines.QTVRMouseWithin(vrInstance_, point, nullptr, window);
      else if (controller_)
        controller_->idle();
  }
  return mouseLevel_ == 2;
}

bool MoviePlayer::HandleControllerMouse(const HostMouseEvent& event) {
  intptr_t lParam = intptr_t(uint32_t(uint16_t(event.v)) << 16 | uint16_t(event.h));
  uint32_t message = messageOfKind(event.kind);
  bool forMovie = message != 0, usedUp = false;
  if (mouseLevel_ == 0) {
    forMovie = false;
  } else if (forMovie) {
    qt::Rect bar = placedRect_;
    bar.top = int16_t(bar.bottom - controllerBarHeight_);
    if (HasFlag(ControllerRectSet)) bar = controllerRect_;
    if (HasFlag(ControllerVisible) && inside(bar, event.v, event.h)) {
      usedUp = true;
    } else {
      usedUp = mouseLevel_ == 2;
      forMovie = mouseLevel_ != 1;
    }
  }
  if (!forMovie) message = services_.pumpMessage;
  // Idle time reaches every movie, whatever its drawing: tasking is what feeds its sound, wraps it
  // when it loops and fires its callbacks in the frame they fall in.
  PostWindowMessage(message, 0, lParam, 0);
  return usedUp && forMovie;
}

bool MoviePlayer::PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, uintptr_t window) {
  if (messageObserver_) messageObserver_(message, wParam, lParam);
  if (!HasFlag(Active)) return false;
  ApplyPlayerChanges();
  const qt::WindowMessage record{window ? window : window_, message, wParam, lParam, 0, {0, 0}};
  qt::EventRecord event = qt::windowMessageToEvent(record);
  // The pump message is a null event: it gives the movie time.
  if (message == services_.pumpMessage) event.what = qt::kNullEvent;
  return controller_ && controller_->isPlayerEvent(event);
}

void MoviePlayer::AttachStageWindow(bool releaseOnly) {
  stagePort_.reset();
  stageWindow_ = 0;
  if (releaseOnly || !services_.host) return;
  stageWindow_ = services_.host->stageWindow();
  if (stageWindow_) stagePort_.reset(qt::createPortAssociation(stageWindow_, qt::kNoIdleEventsPortFlag));
}

}  // namespace cinebox
