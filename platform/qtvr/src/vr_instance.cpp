/*
 * Implements one movie's VR view state: per-node angle limits, imaging properties for static and
 * motion modes, swing transitions, node changes with leaving and entering procedures, enabling and
 * triggering hot spots, and mouse handling. Angle changes go through setAngle, which only records
 * a target while a swing is enabled and none is running. Otherwise it calls applyAngle, which runs
 * any intercept procedure and then wraps or clamps the value; update later steps the recorded
 * targets through applyAngle. The mouse routines share pressed_, pressedHotSpot_, lastPoint_ and
 * overHotSpot_, so dragging and triggering need mouseDown to come before mouseStillDown and
 * mouseUp.
 */
#include "vr_instance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qtvr {
namespace {

// Stored for both static and motion modes by the constructor; a client can overwrite them through
// setImagingProperty.
constexpr int32_t kDefaultWarp = 2;
constexpr int32_t kDefaultQuality = 512;
// A nudge moves by this many degrees, split by the direction's cosine into pan and by its sine
// into tilt, each rounded to a whole number.
constexpr float kNudgeDegrees = 5;
// A swing takes between 1 and this many steps, depending on its speed.
constexpr int kMaxSwingSteps = 10;

// Maps the pan, tilt and field-of-view selectors to 0, 1 and 2, the order of angles_ and swingTo_;
// update goes the other way with kQTVRSetPanAngleSelector + i.
int angleIndex(int32_t selector) {
  return selector - kQTVRSetPanAngleSelector;
}

}  // namespace

// current_ is looked up in nodes_, which is declared and so initialised before it; the parser
// refuses a description whose default node is missing, so the lookup is expected to find it.
VrInstance::VrInstance(qt::Movie& movie, qt::Track& imageTrack, NodeDescription nodes)
    : movie_(movie),
      imageTrack_(imageTrack),
      nodes_(std::move(nodes)),
      current_(nodes_.find(nodes_.defaultNode)) {
  for (int32_t mode : {kQTVRStatic, kQTVRMotion}) {
    imaging_[{mode, kQTVRImagingCorrection}] = kDefaultWarp;
    imaging_[{mode, kQTVRImagingQuality}] = kDefaultQuality;
  }
  // The starting angles are the node's defaults as stored, with no clamping and no intercept
  // procedure.
  angles_ = {current_->defaultPan, current_->defaultTilt, current_->defaultFov};
}

qt::OSErr VrInstance::setAngle(int32_t selector, float degrees) {
  // Outside a running swing, a new value for the same angle overwrites the earlier target, so only
  // the last one is swung to. While swinging_ is set, calls apply at once.
  if (swingEnabled_ && !swinging_) {
    swingTo_[size_t(angleIndex(selector))] = degrees;
    return kQTVRNoErr;
  }
  return applyAngle(selector, degrees);
}

qt::OSErr VrInstance::applyAngle(int32_t selector, float degrees) {
  // The intercept receives a pointer to the local degrees, so a procedure may change the value
  // before it is clamped; a cancel skips the change entirely.
  QTVRInterceptRecord record{selector, 1, {&degrees}};
  if (intercepted(record)) return kQTVRNoErr;
  const Node& node = *current_;
  switch (selector) {
    case kQTVRSetPanAngleSelector:
      // A node whose pan range spans at least a full turn wraps instead of clamping: -30 gives
      // fmod -30, then 330; 370 gives 10.
      if (node.maxPan - node.minPan >= 360) {
        degrees = std::fmod(degrees, 360.0f);
        if (degrees < 0) degrees += 360;
      } else {
        degrees = std::clamp(degrees, node.minPan, node.maxPan);
      }
      break;
    case kQTVRSetTiltAngleSelector:
      degrees = std::clamp(degrees, node.minTilt, node.maxTilt);
      break;
    // Any selector other than pan and tilt is treated as field of view.
    default:
      degrees = std::clamp(degrees, node.minFov, node.maxFov);
  }
  angles_[size_t(angleIndex(selector))] = degrees;
  // This only marks the movie for redrawing; drawing happens in redraw or when the movie draws.
  movie_.invalidate();
  return kQTVRNoErr;
}

// With no procedure installed for the selector the change goes ahead. cancel starts false, so a
// procedure that leaves it untouched also lets the change go ahead.
bool VrInstance::intercepted(QTVRInterceptRecord& record) {
  auto installed = intercepts_.find(record.selector);
  if (installed == intercepts_.end()) return false;
  bool cancel = false;
  installed->second.proc(this, &record, installed->second.refCon, &cancel);
  return cancel;
}

// direction is in degrees: 0 gives step 5 and lowers pan by 5; 90 gives rise 5 and raises tilt by
// 5; 45 gives 3.54, rounded to 4 for both. Each part goes straight to applyAngle, bypassing the
// swing queue, and runs its own intercept.
qt::OSErr VrInstance::nudge(int32_t direction) {
  double radians = direction * std::numbers::pi / 180.0;
  float step = float(std::lround(std::cos(radians) * kNudgeDegrees));
  float rise = float(std::lround(std::sin(radians) * kNudgeDegrees));
  if (step != 0) applyAngle(kQTVRSetPanAngleSelector, pan() - step);
  if (rise != 0) applyAngle(kQTVRSetTiltAngleSelector, tilt() + rise);
  return kQTVRNoErr;
}

int32_t VrInstance::currentImagingMode() const {
  // Motion mode holds during a swing or while the mouse drags the picture, meaning it was pressed
  // outside any hot spot.
  return swinging_ || (pressed_ && pressedHotSpot_ == 0) ? kQTVRMotion : kQTVRStatic;
}

qt::OSErr VrInstance::setImagingProperty(int32_t mode, uint32_t tag, int32_t value) {
  // The tag is checked before the mode, so an unknown tag fails whatever the mode.
  if (tag != kQTVRImagingCorrection && tag != kQTVRImagingQuality) return kQTVRParamErr;
  if (mode == kQTVRCurrentMode) mode = currentImagingMode();
  if (mode != kQTVRStatic && mode != kQTVRMotion && mode != kQTVRAllModes) return kQTVRParamErr;
  // kQTVRAllModes writes the value for both stored modes; a single mode writes only its own entry.
  for (int32_t each : {kQTVRStatic, kQTVRMotion})
    if (mode == kQTVRAllModes || mode == each) imaging_[{each, tag}] = value;
  movie_.invalidate();
  return kQTVRNoErr;
}

// Only static and motion entries exist, so kQTVRAllModes or an unknown tag misses the map and
// gives kQTVRParamErr.
qt::OSErr VrInstance::getImagingProperty(int32_t mode, uint32_t tag, int32_t& value) const {
  if (mode == kQTVRCurrentMode) mode = currentImagingMode();
  auto found = imaging_.find({mode, tag});
  if (found == imaging_.end()) return kQTVRParamErr;
  value = found->second;
  return kQTVRNoErr;
}

qt::OSErr VrInstance::enableTransition(int32_t type, bool enable) {
  if (type != kQTVRTransitionSwing) return kQTVRParamErr;
  swingEnabled_ = enable;
  // Disabling drops any pending targets, so a later update redraws without swinging.
  if (!enable) swingTo_ = {};
  return kQTVRNoErr;
}

qt::OSErr VrInstance::setTransitionProperty(int32_t type, int32_t property, int32_t value) {
  if (type != kQTVRTransitionSwing || property != kQTVRTransitionSpeed) return kQTVRParamErr;
  // The speed is stored as given and is clamped to 1–10 only when update uses it.
  swingSpeed_ = value;
  return kQTVRNoErr;
}

qt::OSErr VrInstance::update() {
  if (std::any_of(swingTo_.begin(), swingTo_.end(), [](auto& to) { return to.has_value(); })) {
    // A faster swing takes fewer steps; each step goes through the setters' intercepts.
    int steps = kMaxSwingSteps + 1 - std::clamp(swingSpeed_, 1, kMaxSwingSteps);
    // The starting angles and targets are copied, and the queue is cleared before stepping, so
    // setters called during the swing meet swinging_ and apply directly.
    std::array<float, 3> from = angles_;
    auto to = swingTo_;
    swingTo_ = {};
    swinging_ = true;
    for (int step = 1; step <= steps; ++step) {
      for (size_t i = 0; i < 3; ++i)
        if (to[i])
          applyAngle(int32_t(kQTVRSetPanAngleSelector + i), from[i] + (*to[i] - from[i]) * step / steps);
      redraw();
    }
    swinging_ = false;
    return kQTVRNoErr;
  }
  redraw();
  return kQTVRNoErr;
}

// Draws at once only when the movie has a valid target; otherwise the invalidation waits for the
// movie's next draw.
void VrInstance::redraw() {
  movie_.invalidate();
  if (movie_.target().valid()) movie_.draw();
}

// Special ids are resolved first. With no previous node, previous_ is 0 and the view stays where
// it is. Going to the node already shown returns without calling any procedure or resetting the
// angles. A leaving procedure may cancel the move.
qt::OSErr VrInstance::goToNode(uint32_t id) {
  if (id == kQTVRDefaultNode) id = nodes_.defaultNode;
  if (id == kQTVRPreviousNode) id = previous_ ? previous_ : current_->id;
  if (id == kQTVRCurrentNode) id = current_->id;
  const Node* node = nodes_.find(id);
  if (!node) return kQTVRNodeNotFound;
  if (node == current_) return kQTVRNoErr;
  if (leaving_.proc) {
    bool cancel = false;
    leaving_.proc(this, current_->id, id, &cancel, leaving_.refCon);
    if (cancel) return kQTVRNoErr;
  }
  enterNode(*node);
  return kQTVRNoErr;
}

// The Leave notice goes out before current_ changes, while the hot-spot id still belongs to the
// old node. Clearing the press stops a later mouseUp from triggering an old hot spot. The default
// angles are set directly, without clamping or intercepts. The entering procedure runs last, after
// the state is updated.
void VrInstance::enterNode(const Node& node) {
  if (overHotSpot_) notifyMouseOver(std::exchange(overHotSpot_, 0), kQTVRHotSpotLeave);
  pressedHotSpot_ = 0;
  previous_ = current_->id;
  current_ = &node;
  angles_ = {node.defaultPan, node.defaultTilt, node.defaultFov};
  movie_.invalidate();
  if (entering_.proc) entering_.proc(this, node.id, entering_.refCon);
}

qt::OSType VrInstance::nodeType(uint32_t id) const {
  // kQTVRCurrentNode resolves to the node shown; an unknown id gives kQTVRUnknownType.
  const Node* node = id == kQTVRCurrentNode ? current_ : nodes_.find(id);
  return node ? node->type : kQTVRUnknownType;
}

// Searches only the current node's hot spots, so ids from other nodes are not found.
const HotSpot* VrInstance::findHotSpot(uint32_t id) const {
  for (const HotSpot& spot : current_->hotSpots)
    if (spot.id == id) return &spot;
  return nullptr;
}

// Disabled ids are kept per node; a node with no entry has all of its hot spots enabled.
bool VrInstance::hotSpotEnabled(uint32_t id) const {
  auto disabled = disabledHotSpots_.find(current_->id);
  return disabled == disabledHotSpots_.end() ||
         std::find(disabled->second.begin(), disabled->second.end(), id) == disabled->second.end();
}

qt::OSErr VrInstance::enableHotSpot(int32_t flag, uint32_t value, bool enable) {
  // operator[] creates an empty entry for the current node even when this call then returns an
  // error.
  std::vector<uint32_t>& disabled = disabledHotSpots_[current_->id];
  std::vector<uint32_t> ids;
  if (flag == kQTVRAllHotSpots) {
    for (const HotSpot& spot : current_->hotSpots) ids.push_back(spot.id);
  } else if (flag == kQTVRHotSpotID) {
    if (!findHotSpot(value)) return kQTVRHotSpotNotFound;
    ids.push_back(value);
  } else {
    return kQTVRParamErr;
  }
  for (uint32_t id : ids) {
    // Erasing before re-adding keeps each id at most once in the list; enabling only removes it.
    std::erase(disabled, id);
    if (!enable) disabled.push_back(id);
  }
  return kQTVRNoErr;
}

// The intercept receives the id, container and atom packed as three pointer-sized parameters. Only
// link hot spots act afterwards, and they go through goToNode, so a leaving procedure can still
// cancel.
qt::OSErr VrInstance::triggerHotSpot(uint32_t id, void* container, int32_t atom) {
  const HotSpot* spot = findHotSpot(id);
  if (!spot) return kQTVRHotSpotNotFound;
  QTVRInterceptRecord record{
      kQTVRTriggerHotSpotSelector,
      3,
      {reinterpret_cast<void*>(uintptr_t(id)), container, reinterpret_cast<void*>(intptr_t(atom))}};
  if (intercepted(record)) return kQTVRNoErr;
  return spot->kind == kHotSpotLink ? goToNode(spot->targetNode) : kQTVRNoErr;
}

// Only the three angle selectors and the trigger selector are accepted. A null procedure removes
// the entry, and a second install replaces the first.
qt::OSErr VrInstance::installInterceptProc(int32_t selector, QTVRInterceptProc proc, intptr_t refCon) {
  if (selector != kQTVRTriggerHotSpotSelector &&
      (selector < kQTVRSetPanAngleSelector || selector > kQTVRSetFieldOfViewSelector))
    return kQTVRParamErr;
  if (proc)
    intercepts_[selector] = {proc, refCon};
  else
    intercepts_.erase(selector);
  return kQTVRNoErr;
}

void VrInstance::notifyMouseOver(uint32_t id, uint32_t flags) {
  if (mouseOver_.proc) mouseOver_.proc(this, id, flags, mouseOver_.refCon);
}

// The same nonzero id reports Within on every call. A change sends Leave for the old id and then
// Enter for the new one: from 3 to 5 gives Leave 3 and Enter 5; from 5 to 0 gives only Leave 5.
void VrInstance::trackHotSpot(uint32_t id) {
  if (id == overHotSpot_) {
    if (id) notifyMouseOver(id, kQTVRHotSpotWithin);
    return;
  }
  if (overHotSpot_) notifyMouseOver(overHotSpot_, kQTVRHotSpotLeave);
  overHotSpot_ = id;
  if (id) notifyMouseOver(id, kQTVRHotSpotEnter);
}

// pressedHotSpot_ of 0 means the press is on the picture, which mouseStillDown then drags.
void VrInstance::mouseDown(qt::Point point) {
  pressed_ = true;
  pressedHotSpot_ = hotSpotAt(point);
  lastPoint_ = point;
}

// Each pixel is worth fieldOfView / box height: a field of view of 60 over a 300-pixel box gives
// 0.2 degrees, so a 10-pixel move right adds 2 degrees of pan. Drags bypass the swing queue.
void VrInstance::mouseStillDown(qt::Point point) {
  if (!pressed_ || pressedHotSpot_) return;
  // Grab and drag: the picture follows the pointer.
  qt::Rect box = movie_.box();
  float degreesPerPixel = fieldOfView() / float(std::max(1, box.bottom - box.top));
  if (point.h != lastPoint_.h)
    applyAngle(kQTVRSetPanAngleSelector, pan() + (point.h - lastPoint_.h) * degreesPerPixel);
  if (point.v != lastPoint_.v)
    applyAngle(kQTVRSetTiltAngleSelector, tilt() + (point.v - lastPoint_.v) * degreesPerPixel);
  lastPoint_ = point;
}

// The last movement is applied first. A hot spot triggers only when released over the same one
// that was pressed, and the press is cleared beforehand so a node change it causes sees no press.
void VrInstance::mouseUp(qt::Point point) {
  mouseStillDown(point);
  uint32_t pressed = std::exchange(pressedHotSpot_, 0);
  pressed_ = false;
  if (pressed && hotSpotAt(point) == pressed) triggerHotSpot(pressed, nullptr, 0);
}

void VrInstance::mouseWithin(qt::Point point) {
  trackHotSpot(hotSpotAt(point));
}

void VrInstance::mouseLeave() {
  trackHotSpot(0);
}

}  // namespace qtvr
