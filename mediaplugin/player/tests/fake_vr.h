// A recording QuickTime VR for player tests: every movie has a VR track, calls are logged as text
// lines, answers come from public fields. One FakeVr is live at a time (the routines are plain
// functions and find it through `live`).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "player/vr_binding.h"

namespace cinebox::testing {

// Building it makes the binding from the routines below and registers the fake as live; destroying
// it clears live. The routines reach the fake only through live, so they may run only while one
// FakeVr exists.
class FakeVr {
 public:
  FakeVr() : binding(routines(), true) { live() = this; }
  ~FakeVr() { live() = nullptr; }

  const VrBinding binding;
  // A fixed non-null handle that QTVRGetQTVRInstance hands out, so OpenVrInstance always succeeds.
  QTVRInstance instance = reinterpret_cast<QTVRInstance>(0x5EED);
  std::vector<std::string> calls;
  // The error code and the value the imaging get call answers.
  qt::OSErr imagingError = 0;
  int32_t imagingValue = 0;
  qt::OSType nodeType = kQTVRPanoramaType;
  qt::Region hotSpotRegion;
  // The procedures the player installed.
  QTVRMouseOverHotSpotProc mouseOver = nullptr;
  QTVRInterceptProc intercept = nullptr;
  QTVREnteringNodeProc entering = nullptr;
  QTVRLeavingNodeProc leaving = nullptr;
  // Overwritten by every install call, so it holds the refCon given to the most recent one.
  intptr_t refCon = 0;

  // Returns the calls logged since the last take and empties the log.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  static FakeVr*& live() {
    // One pointer shared by all the static routines.
    static FakeVr* fake = nullptr;
    return fake;
  }

 private:
  // Logs the words separated by spaces.
  template <typename... Words>
  static void log(const Words&... words) {
    // Each word is written with a trailing space and the last one is dropped: log("pan", 10) gives
    // "pan 10". It needs at least one word.
    std::ostringstream line;
    ((line << words << ' '), ...);
    std::string text = line.str();
    text.pop_back();
    live()->calls.push_back(text);
  }
  // Lower-case hex with a prefix: 255 becomes "0xff".
  static std::string hex(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
  }
  static std::string name(const void* proc) { return proc ? "proc" : "none"; }

  static VrRoutines routines() {
    // Starts from the substitutes and overrides the routines below; every other routine keeps its
    // substitute.
    VrRoutines r = VrBinding::substitutes(true).routines();
    // The VR track is whatever track the index names, so any movie that has that track is a VR
    // movie here.
    r.QTVRGetQTVRTrack = [](qt::Movie* movie, long index) { return movie->track(int(index)); };
    r.QTVRGetQTVRInstance = [](QTVRInstance* out, qt::Track*, qt::MovieController*) -> qt::OSErr {
      *out = live()->instance;
      return 0;
    };
    r.QTVRSetPanAngle = [](QTVRInstance, float v) -> qt::OSErr {
      log("pan", v);
      return 0;
    };
    r.QTVRSetTiltAngle = [](QTVRInstance, float v) -> qt::OSErr {
      log("tilt", v);
      return 0;
    };
    r.QTVRSetFieldOfView = [](QTVRInstance, float v) -> qt::OSErr {
      log("fov", v);
      return 0;
    };
    r.QTVRSetImagingProperty = [](QTVRInstance, int32_t mode, uint32_t tag, int32_t value) -> qt::OSErr {
      log("imaging", mode, tag, value);
      return 0;
    };
    r.QTVRGetImagingProperty = [](QTVRInstance, int32_t mode, uint32_t tag, int32_t* value) -> qt::OSErr {
      log("get", "imaging", mode, tag);
      *value = live()->imagingValue;
      return live()->imagingError;
    };
    r.QTVREnableTransition = [](QTVRInstance, int32_t type, bool on) -> qt::OSErr {
      log("transition", type, on);
      return 0;
    };
    r.QTVRSetTransitionProperty = [](QTVRInstance, int32_t type, int32_t property,
                                     int32_t value) -> qt::OSErr {
      log("transition", "property", type, property, value);
      return 0;
    };
    r.QTVRUpdate = [](QTVRInstance, int32_t mode) -> qt::OSErr {
      log("update", mode);
      return 0;
    };
    r.QTVRNudge = [](QTVRInstance, int32_t direction) -> qt::OSErr {
      log("nudge", direction);
      return 0;
    };
    r.QTVRGoToNodeID = [](QTVRInstance, uint32_t node) -> qt::OSErr {
      log("go", "to", hex(node));
      return 0;
    };
    // The current node is always 3, whatever node was last visited.
    r.QTVRGetCurrentNodeID = [](QTVRInstance) -> uint32_t { return 3; };
    r.QTVRGetNodeType = [](QTVRInstance, uint32_t) { return live()->nodeType; };
    r.QTVRTriggerHotSpot = [](QTVRInstance, uint32_t id, void*, int32_t) -> qt::OSErr {
      log("trigger", id);
      return 0;
    };
    r.QTVRGetHotSpotRegion = [](QTVRInstance, uint32_t, qt::Region* region) -> qt::OSErr {
      *region = live()->hotSpotRegion;
      return 0;
    };
    r.QTVRSetMouseOverHotSpotProc = [](QTVRInstance, QTVRMouseOverHotSpotProc proc, intptr_t refCon,
                                       int32_t) -> qt::OSErr {
      // Both fields are set in one expression; the log records only whether a procedure was given.
      live()->mouseOver = proc, live()->refCon = refCon;
      log("mouse-over", name(reinterpret_cast<const void*>(proc)));
      return 0;
    };
    r.QTVRInstallInterceptProc = [](QTVRInstance, int32_t selector, QTVRInterceptProc proc, intptr_t refCon,
                                    int32_t) -> qt::OSErr {
      // A null procedure keeps the earlier one, so the fake can still call it after the player
      // removes it for another selector; the log still records "none".
      live()->intercept = proc ? proc : live()->intercept, live()->refCon = refCon;
      log("intercept", hex(uint32_t(selector)), name(reinterpret_cast<const void*>(proc)));
      return 0;
    };
    r.QTVRSetEnteringNodeProc = [](QTVRInstance, QTVREnteringNodeProc proc, intptr_t refCon,
                                   int32_t) -> qt::OSErr {
      live()->entering = proc, live()->refCon = refCon;
      log("entering", name(reinterpret_cast<const void*>(proc)));
      return 0;
    };
    r.QTVRSetLeavingNodeProc = [](QTVRInstance, QTVRLeavingNodeProc proc, intptr_t refCon,
                                  int32_t) -> qt::OSErr {
      live()->leaving = proc, live()->refCon = refCon;
      log("leaving", name(reinterpret_cast<const void*>(proc)));
      return 0;
    };
    r.QTVRMouseDown = [](QTVRInstance, qt::Point p, uint32_t when, uint16_t modifiers, uint32_t*,
                         void*) -> qt::OSErr {
      log("down", p.v, p.h, when, modifiers);
      return 0;
    };
    r.QTVRMouseStillDownExtended = [](QTVRInstance, qt::Point p, uint32_t*, void*, uint32_t,
                                      uint16_t) -> qt::OSErr {
      log("still", p.v, p.h);
      return 0;
    };
    r.QTVRMouseUpExtended = [](QTVRInstance, qt::Point p, uint32_t*, void*, uint32_t, uint16_t) -> qt::OSErr {
      log("up", p.v, p.h);
      return 0;
    };
    r.QTVRMouseWithin = [](QTVRInstance, qt::Point p, uint32_t*, void*) -> qt::OSErr {
      log("within", p.v, p.h);
      return 0;
    };
    r.QTVRMouseEnter = [](QTVRInstance, qt::Point p, uint32_t*, void*) -> qt::OSErr {
      log("enter", p.v, p.h);
      return 0;
    };
    r.QTVRMouseLeave = [](QTVRInstance, qt::Point p, void*) -> qt::OSErr {
      log("leave", p.v, p.h);
      return 0;
    };
    return r;
  }
};

}  // namespace cinebox::testing
