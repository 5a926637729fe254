// QuickTime VR on a player: the operations sprites expose, the six script callbacks and the
// procedures QuickTime VR calls. The procedures only queue events (scripts must not run while
// QuickTime is servicing the movie); DrainPlayerEvents sends them later on the host's thread.
#include "player/movie_player.h"

namespace cinebox {
namespace {

// The imaging property tag both quality calls use.
constexpr uint32_t kQualityTag = kQTVRImagingQuality;

// Level 0 gives 1023, level 1 gives 512 and level 2 gives 0, so a higher level means a lower
// property value; any other level is treated as 1.
int32_t qualityValueOfLevel(int32_t level) {
  switch (level) {
    case 0:
      return 1023;
    case 1:
      return 512;
    case 2:
      return 0;
    default:
      return 512;
  }
}

// The inverse of qualityValueOfLevel: 0 gives level 2, 512 gives 1 and 1023 gives 0; any other
// value, such as 300, reads as level 1.
int32_t qualityLevelOfValue(int32_t value) {
  switch (value) {
    case 0:
      return 2;
    case 512:
      return 1;
    case 1023:
      return 0;
    default:
      return 1;
  }
}

}  // namespace

const VrRoutines& MoviePlayer::vr() const {
  // Dereferences services_.vr without a check; the callers below test vrInstance_ first, and
  // OpenVrInstance sets it only when the binding is present.
  return services_.vr->routines();
}

// Returns quietly with no binding, no VR track at index 1 or no instance, leaving vrInstance_
// untouched. On success it reinstalls every slot's stored symbol, and the node-enter procedure is
// installed whatever its slot holds.
void MoviePlayer::OpenVrInstance() {
  if (!services_.vr || !services_.vr->present()) return;
  qt::Track* track = vr().QTVRGetQTVRTrack(movie_.get(), 1);
  QTVRInstance instance = nullptr;
  if (!track || vr().QTVRGetQTVRInstance(&instance, track, controller_.get()) != kQTVRNoErr || !instance)
    return;
  vrInstance_ = instance;
  for (int index = 0; index < kVrCallbackCount; ++index)
    InstallVRCallback(index, vrCallbacks_[size_t(index)]);
}

void MoviePlayer::SetVRPan(double degrees) {
  if (vrInstance_) vr().QTVRSetPanAngle(vrInstance_, float(degrees));
}
void MoviePlayer::SetVRTilt(double degrees) {
  if (vrInstance_) vr().QTVRSetTiltAngle(vrInstance_, float(degrees));
}
void MoviePlayer::SetVRFieldOfView(double degrees) {
  if (vrInstance_) vr().QTVRSetFieldOfView(vrInstance_, float(degrees));
}
float MoviePlayer::GetVRPan() const {
  // The getters answer 0 when no instance is open.
  return vrInstance_ ? vr().QTVRGetPanAngle(vrInstance_) : 0.0f;
}
float MoviePlayer::GetVRTilt() const {
  return vrInstance_ ? vr().QTVRGetTiltAngle(vrInstance_) : 0.0f;
}
float MoviePlayer::GetVRFieldOfView() const {
  return vrInstance_ ? vr().QTVRGetFieldOfView(vrInstance_) : 0.0f;
}

void MoviePlayer::SetVRWarpMode(int32_t mode) {
  if (vrInstance_) vr().QTVRSetImagingProperty(vrInstance_, kQTVRAllModes, kQTVRImagingCorrection, mode);
}
int32_t MoviePlayer::GetVRWarpMode() const {
  // 2 is the answer without an instance; the get call's error code is not checked, so the mode
  // keeps 2 unless the call writes it.
  int32_t mode = 2;
  if (vrInstance_) vr().QTVRGetImagingProperty(vrInstance_, kQTVRCurrentMode, kQTVRImagingCorrection, &mode);
  return mode;
}

void MoviePlayer::SetVRQuality(int32_t imagingMode, int32_t level) {
  if (vrInstance_)
    vr().QTVRSetImagingProperty(vrInstance_, imagingMode, kQualityTag, qualityValueOfLevel(level));
}
int32_t MoviePlayer::GetVRQuality(int32_t imagingMode) const {
  // Level 1 when there is no instance or the property read fails, otherwise the stored value
  // mapped back to a level.
  int32_t value = 0;
  if (!vrInstance_ ||
      vr().QTVRGetImagingProperty(vrInstance_, imagingMode, kQualityTag, &value) != kQTVRNoErr)
    return 1;
  return qualityLevelOfValue(value);
}

// The swing transition is turned on with the given speed, the three targets are set, QTVRUpdate
// runs the move, and the transition is then turned off so later setters jump straight to their
// values.
void MoviePlayer::SwingVR(double pan, double tilt, double fieldOfView, int16_t speed) {
  if (!vrInstance_) return;
  vr().QTVREnableTransition(vrInstance_, kQTVRTransitionSwing, true);
  vr().QTVRSetTransitionProperty(vrInstance_, kQTVRTransitionSwing, kQTVRTransitionSpeed, speed);
  SetVRPan(pan);
  SetVRTilt(tilt);
  SetVRFieldOfView(fieldOfView);
  vr().QTVRUpdate(vrInstance_, 0);
  vr().QTVREnableTransition(vrInstance_, kQTVRTransitionSwing, false);
}

void MoviePlayer::NudgeVR(int32_t direction) {
  if (vrInstance_) vr().QTVRNudge(vrInstance_, direction);
}
void MoviePlayer::GoToVRNode(uint32_t node) {
  if (vrInstance_) vr().QTVRGoToNodeID(vrInstance_, node);
}
uint32_t MoviePlayer::GetVRNode() const {
  return vrInstance_ ? vr().QTVRGetCurrentNodeID(vrInstance_) : 0;
}
bool MoviePlayer::IsVRObjectNode() const {
  return vrInstance_ &&
         vr().QTVRGetNodeType(vrInstance_, vr().QTVRGetCurrentNodeID(vrInstance_)) == kQTVRObjectType;
}

uint32_t MoviePlayer::VRPointToHotSpot(int v, int h) const {
  if (!vrInstance_) return 0;
  // The sprite point is converted to movie coordinates before the hit test; the answer stays 0
  // when nothing is hit.
  SpriteToMoviePoint(v, h);
  uint32_t id = 0;
  vr().QTVRPtToHotSpotID(vrInstance_, qt::Point{int16_t(v), int16_t(h)}, &id);
  return id;
}

void MoviePlayer::EnableVRHotSpot(uint32_t id, bool enable) {
  if (vrInstance_) vr().QTVREnableHotSpot(vrInstance_, kQTVRHotSpotID, id, enable);
}

qt::Rect MoviePlayer::GetVRHotSpotRect(uint32_t id) const {
  qt::Region region;
  // An error or an empty region gives an all-zero rect; otherwise the two corners are converted
  // back to sprite coordinates one at a time and narrowed to 16 bits.
  if (!vrInstance_ || vr().QTVRGetHotSpotRegion(vrInstance_, id, &region) != kQTVRNoErr || region.empty())
    return {0, 0, 0, 0};
  qt::Rect box = region.bounds();
  int top = box.top, left = box.left, bottom = box.bottom, right = box.right;
  MovieToSpritePoint(top, left);
  MovieToSpritePoint(bottom, right);
  return {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

void MoviePlayer::GoToDefaultVRNode(bool request) {
  // Does nothing unless a request is made and an instance is open.
  if (request && vrInstance_) vr().QTVRGoToNodeID(vrInstance_, kQTVRDefaultNode);
}

int32_t MoviePlayer::InstallVRCallback(int index, int32_t symbol) {
  // Without an instance the symbol is not stored either, so it is lost rather than kept for
  // OpenVrInstance.
  if (!vrInstance_) return kResultNotReady;
  auto refCon = reinterpret_cast<intptr_t>(this);
  const VrRoutines& routines = vr();
  switch (index) {
    case kHotSpotEnterEvent:
    case kHotSpotExitEvent: {
      // One procedure serves both slots: it stays while either holds a symbol.
      bool wanted = symbol || vrCallbacks_[0] || vrCallbacks_[1];
      routines.QTVRSetMouseOverHotSpotProc(vrInstance_, wanted ? MouseOverProc : nullptr, wanted ? refCon : 0,
                                           0);
      break;
    }
    case kHotSpotTriggerEvent:
      routines.QTVRInstallInterceptProc(vrInstance_, kQTVRTriggerHotSpotSelector,
                                        symbol ? InterceptProc : nullptr, refCon, 0);
      break;
    case kViewMovedEvent:
      for (int32_t selector :
           {kQTVRSetPanAngleSelector, kQTVRSetTiltAngleSelector, kQTVRSetFieldOfViewSelector})
        routines.QTVRInstallInterceptProc(vrInstance_, selector, symbol ? InterceptProc : nullptr, refCon, 0);
      break;
    case kNodeEnterEvent:
      // Always installed: it also records that a node was entered since the last draw.
      routines.QTVRSetEnteringNodeProc(vrInstance_, EnteringNodeProc, refCon, 0);
      break;
    case kNodeExitEvent:
      // A zero symbol removes the procedure together with its refCon.
      routines.QTVRSetLeavingNodeProc(vrInstance_, symbol ? LeavingNodeProc : nullptr, symbol ? refCon : 0,
                                      0);
      break;
    default:
      break;
  }
  // An index outside the slots still returns 0 but stores nothing.
  if (index >= 0 && index < kVrCallbackCount) vrCallbacks_[size_t(index)] = symbol;
  return 0;
}

// The procedures below run on the thread that called QuickTime VR; they touch only the queue and
// VRPassThrough.

qt::OSErr MoviePlayer::MouseOverProc(QTVRInstance, uint32_t hotSpot, uint32_t flags, intptr_t refCon) {
  // refCon is the player pointer given at install time, so the player must outlive every procedure
  // it installed.
  auto* player = reinterpret_cast<MoviePlayer*>(refCon);
  // Any flag other than enter or leave is ignored, and the answer is always 0.
  if (flags == kQTVRHotSpotEnter) player->QueuePlayerEvent(kHotSpotEnterEvent, int32_t(hotSpot), 0);
  if (flags == kQTVRHotSpotLeave) player->QueuePlayerEvent(kHotSpotExitEvent, int32_t(hotSpot), 0);
  return 0;
}

void MoviePlayer::InterceptProc(QTVRInstance, QTVRInterceptRecord* record, intptr_t refCon, bool* cancel) {
  // View changes always go ahead; only a trigger may be held back.
  auto* player = reinterpret_cast<MoviePlayer*>(refCon);
  *cancel = false;
  switch (record->selector) {
    case kQTVRSetPanAngleSelector:
    case kQTVRSetTiltAngleSelector:
    case kQTVRSetFieldOfViewSelector:
      player->QueuePlayerEvent(kViewMovedEvent, 0, 0);
      break;
    case kQTVRTriggerHotSpotSelector:
      // DispatchPlayerEvent raises VRPassThrough before replaying a trigger; clearing it here lets
      // that one replay through without queueing it again.
      if (player->HasFlag(VRPassThrough)) {
        player->clear(VRPassThrough);
        break;
      }
      // Held back until the script has answered; a dropped event lets the trigger happen.
      *cancel = player->QueuePlayerEvent(kHotSpotTriggerEvent,
                                         int32_t(reinterpret_cast<uintptr_t>(record->parameter[0])), 0);
      break;
    default:
      break;
  }
}

qt::OSErr MoviePlayer::EnteringNodeProc(QTVRInstance, uint32_t node, intptr_t refCon) {
  auto* player = reinterpret_cast<MoviePlayer*>(refCon);
  // Queued even when the slot holds no symbol; SendSpriteEvent drops it later because the handler
  // is 0.
  player->QueuePlayerEvent(kNodeEnterEvent, int32_t(node), 0);
  player->vrNodeEntered_ = true;
  return 0;
}

qt::OSErr MoviePlayer::LeavingNodeProc(QTVRInstance, uint32_t from, uint32_t to, bool* cancel,
                                       intptr_t refCon) {
  auto* player = reinterpret_cast<MoviePlayer*>(refCon);
  // A pass-through leave is one DispatchPlayerEvent replayed; otherwise both nodes are queued so
  // the replay can go to the target node.
  if (player->HasFlag(VRPassThrough)) {
    player->clear(VRPassThrough);
    *cancel = false;
  } else {
    *cancel = player->QueuePlayerEvent(kNodeExitEvent, int32_t(from), int32_t(to));
  }
  return 0;
}

}  // namespace cinebox
