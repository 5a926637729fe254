// The QuickTime VR stand-in (libqtvr.so): the routines a player binds by name with dlsym. Our own
// model: a 'qtvr' track whose first sample is a node description (node_description.h) and a video
// track holding a panorama strip per node (or object frames by pan and tilt). Procedures run on the
// thread that makes the call that raises them.
#pragma once

#include <cstdint>

#include "quicktime/movie.h"
#include "quicktime/movie_controller.h"
#include "quicktime/qt_types.h"
#include "quicktime/region.h"

namespace qtvr {
class VrInstance;
}

using QTVRInstance = qtvr::VrInstance*;

inline constexpr qt::OSType kQTVRQTVRType = qt::fourCharCode("qtvr");
inline constexpr qt::OSType kQTVRPanoramaType = qt::fourCharCode("pano");
inline constexpr qt::OSType kQTVRObjectType = qt::fourCharCode("obje");
inline constexpr qt::OSType kQTVRUnknownType = qt::fourCharCode("????");

// Node ids with a meaning of their own.
inline constexpr uint32_t kQTVRCurrentNode = 0;
inline constexpr uint32_t kQTVRPreviousNode = 0x80000000;
inline constexpr uint32_t kQTVRDefaultNode = 0x80000001;

// Result codes.
inline constexpr qt::OSErr kQTVRNoErr = 0;
inline constexpr qt::OSErr kQTVRParamErr = -50;
inline constexpr qt::OSErr kQTVRNotAVRMovie = -30540;
inline constexpr qt::OSErr kQTVRBadNodeDescription = -30541;
inline constexpr qt::OSErr kQTVRNodeNotFound = -30551;
inline constexpr qt::OSErr kQTVRHotSpotNotFound = -30552;
inline constexpr qt::OSErr kQTVRLibraryMissing = -30555;  // what a substitute answers

// Intercepted calls.
inline constexpr int32_t kQTVRSetPanAngleSelector = 0x2000;
inline constexpr int32_t kQTVRSetTiltAngleSelector = 0x2001;
inline constexpr int32_t kQTVRSetFieldOfViewSelector = 0x2002;
inline constexpr int32_t kQTVRTriggerHotSpotSelector = 0x200A;

// Mouse-over flags.
inline constexpr uint32_t kQTVRHotSpotEnter = 0;
inline constexpr uint32_t kQTVRHotSpotWithin = 1;
inline constexpr uint32_t kQTVRHotSpotLeave = 2;

// Imaging modes and properties.
inline constexpr int32_t kQTVRCurrentMode = 0;
inline constexpr int32_t kQTVRStatic = 1;
inline constexpr int32_t kQTVRMotion = 2;
inline constexpr int32_t kQTVRAllModes = 100;
inline constexpr uint32_t kQTVRImagingCorrection = 1;  // the warp mode: 0 none, 1 partial, 2 full
inline constexpr uint32_t kQTVRImagingQuality = 2;     // 0 (lowest) to 1023 (highest)

// Transitions and their properties.
inline constexpr int32_t kQTVRTransitionSwing = 1;
inline constexpr int32_t kQTVRTransitionSpeed = 1;

// Hot-spot enabling.
inline constexpr int32_t kQTVRHotSpotID = 0;
inline constexpr int32_t kQTVRAllHotSpots = 2;

// Nudge directions, in degrees.
inline constexpr int32_t kQTVRRight = 0;
inline constexpr int32_t kQTVRUp = 90;
inline constexpr int32_t kQTVRLeft = 180;
inline constexpr int32_t kQTVRDown = 270;

struct QTVRInterceptRecord {
  int32_t selector = 0;
  int32_t paramCount = 0;
  // Angle setters: parameter[0] points at the float angle. Trigger: parameter[0] is the hot-spot id.
  void* parameter[6] = {};
};

using QTVRMouseOverHotSpotProc = qt::OSErr (*)(QTVRInstance, uint32_t hotSpotId, uint32_t flags,
                                               intptr_t refCon);
using QTVRInterceptProc = void (*)(QTVRInstance, QTVRInterceptRecord*, intptr_t refCon, bool* cancel);
using QTVREnteringNodeProc = qt::OSErr (*)(QTVRInstance, uint32_t nodeId, intptr_t refCon);
using QTVRLeavingNodeProc = qt::OSErr (*)(QTVRInstance, uint32_t fromNodeId, uint32_t toNodeId, bool* cancel,
                                          intptr_t refCon);

extern "C" {

// The index-th (1-based) VR track of the movie, or none.
qt::Track* QTVRGetQTVRTrack(qt::Movie* movie, long index);
// The movie's VR instance (made on the first call, owned by the movie); none when the track's node
// description is truncated or names nodes that do not exist.
qt::OSErr QTVRGetQTVRInstance(QTVRInstance* instance, qt::Track* track, qt::MovieController* controller);

qt::OSErr QTVRSetPanAngle(QTVRInstance instance, float degrees);
qt::OSErr QTVRSetTiltAngle(QTVRInstance instance, float degrees);
qt::OSErr QTVRSetFieldOfView(QTVRInstance instance, float degrees);
float QTVRGetPanAngle(QTVRInstance instance);
float QTVRGetTiltAngle(QTVRInstance instance);
float QTVRGetFieldOfView(QTVRInstance instance);
qt::OSErr QTVRNudge(QTVRInstance instance, int32_t direction);

qt::OSErr QTVRSetImagingProperty(QTVRInstance instance, int32_t mode, uint32_t tag, int32_t value);
qt::OSErr QTVRGetImagingProperty(QTVRInstance instance, int32_t mode, uint32_t tag, int32_t* value);
qt::OSErr QTVRSetBackBufferPrefs(QTVRInstance instance, uint32_t geometry, uint16_t resolution,
                                 uint32_t pixelFormat, int16_t cacheSize);

qt::OSErr QTVREnableTransition(QTVRInstance instance, int32_t type, bool enable);
qt::OSErr QTVRSetTransitionProperty(QTVRInstance instance, int32_t type, int32_t property, int32_t value);
// Runs a pending swing in steps and draws the view into the movie's target.
qt::OSErr QTVRUpdate(QTVRInstance instance, int32_t mode);

qt::OSErr QTVRGoToNodeID(QTVRInstance instance, uint32_t nodeId);
uint32_t QTVRGetCurrentNodeID(QTVRInstance instance);
qt::OSType QTVRGetNodeType(QTVRInstance instance, uint32_t nodeId);

// Points and regions are in the movie box's coordinates.
qt::OSErr QTVRPtToHotSpotID(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId);
qt::OSErr QTVRGetHotSpotRegion(QTVRInstance instance, uint32_t hotSpotId, qt::Region* region);
qt::OSErr QTVREnableHotSpot(QTVRInstance instance, int32_t enableFlag, uint32_t hotSpotValue, bool enable);
qt::OSErr QTVRTriggerHotSpot(QTVRInstance instance, uint32_t hotSpotId, void* container, int32_t atom);

qt::OSErr QTVRSetMouseOverHotSpotProc(QTVRInstance instance, QTVRMouseOverHotSpotProc proc, intptr_t refCon,
                                      int32_t flags);
qt::OSErr QTVRInstallInterceptProc(QTVRInstance instance, int32_t selector, QTVRInterceptProc proc,
                                   intptr_t refCon, int32_t flags);
qt::OSErr QTVRSetEnteringNodeProc(QTVRInstance instance, QTVREnteringNodeProc proc, intptr_t refCon,
                                  int32_t flags);
qt::OSErr QTVRSetLeavingNodeProc(QTVRInstance instance, QTVRLeavingNodeProc proc, intptr_t refCon,
                                 int32_t flags);

// The mouse: a press away from hot spots pans while held; a release on the hot spot that was
// pressed triggers it; moves without a press track entering and leaving hot spots.
qt::OSErr QTVRMouseDown(QTVRInstance instance, qt::Point point, uint32_t when, uint16_t modifiers,
                        uint32_t* hotSpotId, void* window);
qt::OSErr QTVRMouseStillDownExtended(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId,
                                     void* window, uint32_t when, uint16_t modifiers);
qt::OSErr QTVRMouseUpExtended(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void* window,
                              uint32_t when, uint16_t modifiers);
qt::OSErr QTVRMouseWithin(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void* window);
qt::OSErr QTVRMouseEnter(QTVRInstance instance, qt::Point point, uint32_t* hotSpotId, void* window);
qt::OSErr QTVRMouseLeave(QTVRInstance instance, qt::Point point, void* window);

}  // extern "C"
