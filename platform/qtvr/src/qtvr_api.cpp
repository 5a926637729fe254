// The exported routines: argument checks, then the instance does the work.
#include "qtvr/qtvr.h"
#include "vr_instance.h"

using qtvr::VrInstance;

namespace {

// The node description names only image samples the movie's first video track has.
qt::Track* imageTrackFor(qt::Movie& movie, const qtvr::NodeDescription& nodes) {
  // Tracks are 1-based. Only the first video track is considered: it is returned if every node
  // fits, otherwise nullptr, and later video tracks are never tried.
  for (int index = 1; index <= movie.trackCount(); ++index) {
    qt::Track* track = movie.track(index);
    if (track->mediaType() != qt::kVideoMedia) continue;
    long samples = track->media().sampleCount();
    for (const qtvr::Node& node : nodes.nodes)
      if (node.imageSample - 1 + node.columns * node.rows > samples) return nullptr;
    return track;
  }
  return nullptr;
}

// A movie whose view drawer is already a VrInstance gets that same instance back. Otherwise the
// first sample of the QTVR track is parsed as the node description, an image track is chosen, and
// the new instance is handed to the movie.
qt::OSErr makeInstance(qt::Track& track, QTVRInstance& instance) {
  qt::Movie& movie = track.movie();
  if (auto* existing = dynamic_cast<VrInstance*>(movie.viewDrawer())) {
    instance = existing;
    return kQTVRNoErr;
  }
  const auto& samples = track.description().samples;
  std::vector<uint8_t> bytes;
  // A nonzero result from getSample counts as failure; no samples and a failed read both give
  // kQTVRBadNodeDescription.
  if (samples.empty() || track.media().getSample(samples[0].decodeTime, 0, bytes, nullptr, nullptr, nullptr))
    return kQTVRBadNodeDescription;
  auto nodes = qtvr::parseNodeDescription(bytes);
  qt::Track* imageTrack = nodes ? imageTrackFor(movie, *nodes) : nullptr;
  if (!imageTrack) return kQTVRBadNodeDescription;
  auto made = std::make_unique<VrInstance>(movie, *imageTrack, std::move(*nodes));
  // The pointer is taken before ownership moves to the movie, and stays usable while the movie
  // keeps this drawer.
  instance = made.get();
  movie.setViewDrawer(std::move(made));
  return kQTVRNoErr;
}

// The id output is optional for the mouse routines; a null pointer skips the lookup. Callers have
// already checked the instance.
qt::OSErr reportHotSpot(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId) {
  if (hotSpotId) *hotSpotId = instance->hotSpotAt(point);
  return kQTVRNoErr;
}

}  // namespace

extern "C" {

// index is 1-based over QTVR tracks only: 2 returns the second one. 0 or a negative index never
// counts down to zero, so it gives nullptr.
qt::Track* QTVRGetQTVRTrack(qt::Movie* movie, long index) {
  if (!movie) return nullptr;
  for (int each = 1; each <= movie->trackCount(); ++each) {
    qt::Track* track = movie->track(each);
    if (track->mediaType() == kQTVRQTVRType && --index == 0) return track;
  }
  return nullptr;
}

// The handle is cleared first, so every failure after the parameter check leaves the caller
// holding null. The controller is ignored.
qt::OSErr QTVRGetQTVRInstance(QTVRInstance* instance, qt::Track* track, qt::MovieController*) {
  if (!instance) return kQTVRParamErr;
  *instance = nullptr;
  if (!track || track->mediaType() != kQTVRQTVRType) return kQTVRNotAVRMovie;
  return makeInstance(*track, *instance);
}

// A null instance makes the setters return kQTVRParamErr, while the getters below return 0, which
// cannot be told apart from a real angle of 0.
qt::OSErr QTVRSetPanAngle(QTVRInstance instance, float degrees) {
  return instance ? instance->setAngle(kQTVRSetPanAngleSelector, degrees) : kQTVRParamErr;
}
qt::OSErr QTVRSetTiltAngle(QTVRInstance instance, float degrees) {
  return instance ? instance->setAngle(kQTVRSetTiltAngleSelector, degrees) : kQTVRParamErr;
}
qt::OSErr QTVRSetFieldOfView(QTVRInstance instance, float degrees) {
  return instance ? instance->setAngle(kQTVRSetFieldOfViewSelector, degrees) : kQTVRParamErr;
}
float QTVRGetPanAngle(QTVRInstance instance) {
  return instance ? instance->pan() : 0.0f;
}
float QTVRGetTiltAngle(QTVRInstance instance) {
  return instance ? instance->tilt() : 0.0f;
}
float QTVRGetFieldOfView(QTVRInstance instance) {
  return instance ? instance->fieldOfView() : 0.0f;
}
qt::OSErr QTVRNudge(QTVRInstance instance, int32_t direction) {
  return instance ? instance->nudge(direction) : kQTVRParamErr;
}

qt::OSErr QTVRSetImagingProperty(QTVRInstance instance, int32_t mode, uint32_t tag, int32_t value) {
  return instance ? instance->setImagingProperty(mode, tag, value) : kQTVRParamErr;
}
qt::OSErr QTVRGetImagingProperty(QTVRInstance instance, int32_t mode, uint32_t tag, int32_t* value) {
  // The value pointer is required as well as the instance.
  return instance && value ? instance->getImagingProperty(mode, tag, *value) : kQTVRParamErr;
}
qt::OSErr QTVRSetBackBufferPrefs(QTVRInstance instance, uint32_t, uint16_t, uint32_t, int16_t) {
  // Our view draws straight into the movie's target; there is no back buffer to shape.
  return instance ? kQTVRNoErr : kQTVRParamErr;
}

qt::OSErr QTVREnableTransition(QTVRInstance instance, int32_t type, bool enable) {
  return instance ? instance->enableTransition(type, enable) : kQTVRParamErr;
}
qt::OSErr QTVRSetTransitionProperty(QTVRInstance instance, int32_t type, int32_t property, int32_t value) {
  return instance ? instance->setTransitionProperty(type, property, value) : kQTVRParamErr;
}
// The flags argument is ignored; pending swing targets are stepped through here.
qt::OSErr QTVRUpdate(QTVRInstance instance, int32_t) {
  return instance ? instance->update() : kQTVRParamErr;
}

qt::OSErr QTVRGoToNodeID(QTVRInstance instance, uint32_t nodeId) {
  return instance ? instance->goToNode(nodeId) : kQTVRParamErr;
}
uint32_t QTVRGetCurrentNodeID(QTVRInstance instance) {
  return instance ? instance->currentNode() : 0;
}
qt::OSType QTVRGetNodeType(QTVRInstance instance, uint32_t nodeId) {
  return instance ? instance->nodeType(nodeId) : kQTVRUnknownType;
}

// Unlike the mouse routines, a null id pointer here is an error.
qt::OSErr QTVRPtToHotSpotID(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId) {
  if (!instance || !hotSpotId) return kQTVRParamErr;
  *hotSpotId = instance->hotSpotAt(point);
  return kQTVRNoErr;
}
qt::OSErr QTVRGetHotSpotRegion(QTVRInstance instance, uint32_t hotSpotId, qt::Region* region) {
  return instance && region ? instance->hotSpotRegion(hotSpotId, *region) : kQTVRParamErr;
}
qt::OSErr QTVREnableHotSpot(QTVRInstance instance, int32_t enableFlag, uint32_t hotSpotValue, bool enable) {
  return instance ? instance->enableHotSpot(enableFlag, hotSpotValue, enable) : kQTVRParamErr;
}
qt::OSErr QTVRTriggerHotSpot(QTVRInstance instance, uint32_t hotSpotId, void* container, int32_t atom) {
  return instance ? instance->triggerHotSpot(hotSpotId, container, atom) : kQTVRParamErr;
}

// The trailing flags are ignored. A null proc is stored as given, and the instance then skips
// mouse-over notices.
qt::OSErr QTVRSetMouseOverHotSpotProc(QTVRInstance instance, QTVRMouseOverHotSpotProc proc, intptr_t refCon,
                                      int32_t) {
  if (!instance) return kQTVRParamErr;
  instance->setMouseOverProc(proc, refCon);
  return kQTVRNoErr;
}
// A null proc removes the intercept for that selector.
qt::OSErr QTVRInstallInterceptProc(QTVRInstance instance, int32_t selector, QTVRInterceptProc proc,
                                   intptr_t refCon, int32_t) {
  return instance ? instance->installInterceptProc(selector, proc, refCon) : kQTVRParamErr;
}
qt::OSErr QTVRSetEnteringNodeProc(QTVRInstance instance, QTVREnteringNodeProc proc, intptr_t refCon,
                                  int32_t) {
  if (!instance) return kQTVRParamErr;
  instance->setEnteringProc(proc, refCon);
  return kQTVRNoErr;
}
qt::OSErr QTVRSetLeavingNodeProc(QTVRInstance instance, QTVRLeavingNodeProc proc, intptr_t refCon, int32_t) {
  if (!instance) return kQTVRParamErr;
  instance->setLeavingProc(proc, refCon);
  return kQTVRNoErr;
}

// The state changes before the hot-spot lookup, so the reported id reflects the view after any
// drag.
qt::OSErr QTVRMouseDown(QTVRInstance instance, qt::Point point, uint32_t, uint16_t, uint32_t* hotSpotId,
                        void*) {
  if (!instance) return kQTVRParamErr;
  instance->mouseDown(point);
  return reportHotSpot(instance, point, hotSpotId);
}
qt::OSErr QTVRMouseStillDownExtended(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void*,
                                     uint32_t, uint16_t) {
  if (!instance) return kQTVRParamErr;
  instance->mouseStillDown(point);
  return reportHotSpot(instance, point, hotSpotId);
}
qt::OSErr QTVRMouseUpExtended(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void*, uint32_t,
                              uint16_t) {
  if (!instance) return kQTVRParamErr;
  instance->mouseUp(point);
  return reportHotSpot(instance, point, hotSpotId);
}
qt::OSErr QTVRMouseWithin(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void*) {
  if (!instance) return kQTVRParamErr;
  instance->mouseWithin(point);
  return reportHotSpot(instance, point, hotSpotId);
}
// Enter needs no separate path: tracking sends the Enter notice when the hot spot under the
// pointer changes.
qt::OSErr QTVRMouseEnter(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void* window) {
  return QTVRMouseWithin(instance, point, hotSpotId, window);
}
// Tracking hot spot 0 sends Leave to any hot spot that was under the pointer.
qt::OSErr QTVRMouseLeave(QTVRInstance instance, qt::Point, void*) {
  if (!instance) return kQTVRParamErr;
  instance->mouseLeave();
  return kQTVRNoErr;
}

}  // extern "C"
