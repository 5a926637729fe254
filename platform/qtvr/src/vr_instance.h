// One movie's VR view: the current node and its pan, tilt and field of view, imaging properties,
// swing transitions, hot spots, the mouse and the procedures a client installs. Owned by the
// movie, which calls drawView for every frame it draws.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "qtvr/node_description.h"
#include "qtvr/qtvr.h"

namespace qtvr {

class VrInstance : public qt::MovieViewDrawer {
 public:
  VrInstance(qt::Movie& movie, qt::Track& imageTrack, NodeDescription nodes);

  // Angles: a setter passes through its intercept procedure, then clamps to the node's limits.
  // While a swing is enabled the setters only record where QTVRUpdate swings to.
  qt::OSErr setAngle(int32_t selector, float degrees);
  float pan() const { return angles_[0]; }
  float tilt() const { return angles_[1]; }
  float fieldOfView() const { return angles_[2]; }
  qt::OSErr nudge(int32_t direction);

  qt::OSErr setImagingProperty(int32_t mode, uint32_t tag, int32_t value);
  qt::OSErr getImagingProperty(int32_t mode, uint32_t tag, int32_t& value) const;
  qt::OSErr enableTransition(int32_t type, bool enable);
  qt::OSErr setTransitionProperty(int32_t type, int32_t property, int32_t value);
  qt::OSErr update();

  qt::OSErr goToNode(uint32_t id);
  uint32_t currentNode() const { return current_->id; }
  qt::OSType nodeType(uint32_t id) const;

  uint32_t hotSpotAt(qt::Point point);
  qt::OSErr hotSpotRegion(uint32_t id, qt::Region& region);
  qt::OSErr enableHotSpot(int32_t flag, uint32_t value, bool enable);
  qt::OSErr triggerHotSpot(uint32_t id, void* container, int32_t atom);

  void setMouseOverProc(QTVRMouseOverHotSpotProc proc, intptr_t refCon) { mouseOver_ = {proc, refCon}; }
  qt::OSErr installInterceptProc(int32_t selector, QTVRInterceptProc proc, intptr_t refCon);
  void setEnteringProc(QTVREnteringNodeProc proc, intptr_t refCon) { entering_ = {proc, refCon}; }
  void setLeavingProc(QTVRLeavingNodeProc proc, intptr_t refCon) { leaving_ = {proc, refCon}; }

  void mouseDown(qt::Point point);
  void mouseStillDown(qt::Point point);
  void mouseUp(qt::Point point);
  void mouseWithin(qt::Point point);
  void mouseLeave();

  bool drawView(const qt::PixelTarget& target, const qt::Rect& box, const qt::Region* clip) override;

 private:
  template <typename Proc>
  struct Installed {
    Proc proc = nullptr;
    intptr_t refCon = 0;
  };
  // A node's picture as BGRA pixels: the panorama strip, or the object frame shown.
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
  };
  // Where a box point falls in the current picture.
  struct ViewMapping {
    double centreX, centreY, scale;  // picture pixels per box pixel
    qt::Rect box;
    int width;
    bool wraps;
  };

  qt::OSErr applyAngle(int32_t selector, float degrees);
  bool intercepted(QTVRInterceptRecord& record);
  void enterNode(const Node& node);
  void redraw();
  void trackHotSpot(uint32_t id);
  void notifyMouseOver(uint32_t id, uint32_t flags);
  const HotSpot* findHotSpot(uint32_t id) const;
  bool hotSpotEnabled(uint32_t id) const;
  int32_t currentImagingMode() const;

  // View geometry and pixels (vr_view.cpp).
  const Picture* picture();
  int objectFrameIndex() const;
  ViewMapping mapping();
  bool drawPanorama(const Picture& strip, const qt::PixelTarget& target, const qt::Region* clip);

  qt::Movie& movie_;
  qt::Track& imageTrack_;
  NodeDescription nodes_;
  const Node* current_;
  uint32_t previous_ = 0;
  std::array<float, 3> angles_{};  // pan, tilt, field of view
  std::array<std::optional<float>, 3> swingTo_;
  bool swingEnabled_ = false, swinging_ = false;
  int32_t swingSpeed_ = 1;
  std::map<std::pair<int32_t, uint32_t>, int32_t> imaging_;     // (static or motion mode, tag) → value
  std::map<uint32_t, std::vector<uint32_t>> disabledHotSpots_;  // node → hot-spot ids
  std::map<int32_t, Installed<QTVRInterceptProc>> intercepts_;
  Installed<QTVRMouseOverHotSpotProc> mouseOver_;
  Installed<QTVREnteringNodeProc> entering_;
  Installed<QTVRLeavingNodeProc> leaving_;
  bool pressed_ = false;
  uint32_t pressedHotSpot_ = 0, overHotSpot_ = 0;
  qt::Point lastPoint_{};
  std::map<int, Picture> pictures_;  // by sample index
};

}  // namespace qtvr
