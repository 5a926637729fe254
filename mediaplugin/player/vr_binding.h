// The QuickTime VR routines a player calls, bound by name from libqtvr.so. When the library or any
// one of its names is missing, every routine is a substitute: no track, node 0, type '????',
// angles 0.0, and -30555 from everything else.
#pragma once

#include <string>

#include "qtvr/qtvr.h"

namespace cinebox {

#define CINEBOX_VR_ROUTINES(X)   \
  X(QTVRGetQTVRTrack)            \
  X(QTVRGetQTVRInstance)         \
  X(QTVRSetPanAngle)             \
  X(QTVRSetTiltAngle)            \
  X(QTVRSetFieldOfView)          \
  X(QTVRGetPanAngle)             \
  X(QTVRGetTiltAngle)            \
  X(QTVRGetFieldOfView)          \
  X(QTVRNudge)                   \
  X(QTVRSetImagingProperty)      \
  X(QTVRGetImagingProperty)      \
  X(QTVRSetBackBufferPrefs)      \
  X(QTVREnableTransition)        \
  X(QTVRSetTransitionProperty)   \
  X(QTVRUpdate)                  \
  X(QTVRGoToNodeID)              \
  X(QTVRGetCurrentNodeID)        \
  X(QTVRGetNodeType)             \
  X(QTVRPtToHotSpotID)           \
  X(QTVRGetHotSpotRegion)        \
  X(QTVREnableHotSpot)           \
  X(QTVRTriggerHotSpot)          \
  X(QTVRSetMouseOverHotSpotProc) \
  X(QTVRInstallInterceptProc)    \
  X(QTVRSetEnteringNodeProc)     \
  X(QTVRSetLeavingNodeProc)      \
  X(QTVRMouseDown)               \
  X(QTVRMouseStillDownExtended)  \
  X(QTVRMouseUpExtended)         \
  X(QTVRMouseWithin)             \
  X(QTVRMouseEnter)              \
  X(QTVRMouseLeave)

struct VrRoutines {
#define CINEBOX_VR_MEMBER(name) decltype(&::name) name = nullptr;
  CINEBOX_VR_ROUTINES(CINEBOX_VR_MEMBER)
#undef CINEBOX_VR_MEMBER
};

class VrBinding {
 public:
  // Binds libqtvr.so from `folder`. `present` is QuickTime's own answer whether VR is there.
  static VrBinding load(const std::string& folder, bool present);
  static VrBinding substitutes(bool present);
  VrBinding(VrRoutines routines, bool present) : routines_(routines), present_(present) {}
  VrBinding(VrBinding&& other) noexcept;
  // Closes this binding's library and takes the other's place.
  VrBinding& operator=(VrBinding&& other) noexcept;
  ~VrBinding();

  const VrRoutines& routines() const { return routines_; }
  // Players make VR instances only when QuickTime reports VR.
  bool present() const { return present_; }
  // Whether the library was found with every name.
  bool bound() const { return library_ != nullptr; }

  // $QTVR_DIR, or else the folder of the plug-in's own library.
  static std::string defaultFolder();

 private:
  VrRoutines routines_;
  bool present_;
  void* library_ = nullptr;
};

// The process's binding, loaded from the default folder on first use after the start or after an
// unload. The object stays where it is, so players and members may keep pointing at it.
const VrBinding& ProcessVrBinding(bool quickTimeReportsVr);
// Closes the library (at shutdown, when no player is left); substitutes answer until the next load.
void UnloadProcessVrBinding();

}  // namespace cinebox
