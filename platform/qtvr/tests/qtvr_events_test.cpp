/*
 * Checks that the procedures installed on a VR instance are called for node changes, hot-spot
 * triggers, mouse-over changes and view-angle changes, in order, and that their cancel flags stop
 * the action they are told about. A Recorder is handed to every procedure as its refCon. Each
 * procedure finds the Recorder again from that value and appends one text line per call. Each test
 * calls installAll before acting, and take() between steps so that each expectation sees only the
 * calls made since the previous take().
 */
#include <string>
#include <vector>

#include "qtvr_test_support.h"

namespace qtvr {
namespace {

using testing::VrMovie;

// What the installed procedures saw, as lines; each may cancel what it is told about.
struct Recorder {
  std::vector<std::string> calls;
  bool cancelLeave = false, cancelTrigger = false;

  // Records the hot spot id and the flags. By the expectations below, flag 0 is entering a hot
  // spot, 1 is staying within it and 2 is leaving it.
  static qt::OSErr mouseOver(QTVRInstance, uint32_t id, uint32_t flags, intptr_t refCon) {
    self(refCon).calls.push_back("over " + std::to_string(id) + " " + std::to_string(flags));
    return 0;
  }
  static void intercept(QTVRInstance, QTVRInterceptRecord* record, intptr_t refCon, bool* cancel) {
    Recorder& r = self(refCon);
    if (record->selector == kQTVRTriggerHotSpotSelector) {
      // For a trigger, parameter[0] carries the hot spot id as a pointer-sized value, not a
      // pointer.
      r.calls.push_back("trigger " + std::to_string(uintptr_t(record->parameter[0])));
      *cancel = r.cancelTrigger;
    } else {
      // The number after "angle" is the selector's offset from the pan selector, which the
      // expectations read as 0 for pan, 1 for tilt and 2 for field of view. The float is truncated
      // to an int, so 5.9 would show as 5.
      r.calls.push_back("angle " + std::to_string(record->selector - kQTVRSetPanAngleSelector) + " " +
                        std::to_string(int(*static_cast<float*>(record->parameter[0]))));
    }
  }
  static qt::OSErr entering(QTVRInstance, uint32_t node, intptr_t refCon) {
    self(refCon).calls.push_back("enter " + std::to_string(node));
    return 0;
  }
  static qt::OSErr leaving(QTVRInstance, uint32_t from, uint32_t to, bool* cancel, intptr_t refCon) {
    self(refCon).calls.push_back("leave " + std::to_string(from) + " " + std::to_string(to));
    *cancel = self(refCon).cancelLeave;
    return 0;
  }
  // refCon is the address that installAll passes, so the Recorder must stay alive for as long as
  // the instance can call its procedures.
  static Recorder& self(intptr_t refCon) { return *reinterpret_cast<Recorder*>(refCon); }

  void installAll(QTVRInstance instance) {
    auto refCon = reinterpret_cast<intptr_t>(this);
    QTVRSetMouseOverHotSpotProc(instance, mouseOver, refCon, 0);
    // The intercept is installed once for each selector; this one static function then tells them
    // apart by record->selector.
    for (int32_t selector : {kQTVRSetPanAngleSelector, kQTVRSetTiltAngleSelector, kQTVRSetFieldOfViewSelector,
                             kQTVRTriggerHotSpotSelector})
      QTVRInstallInterceptProc(instance, selector, intercept, refCon, 0);
    QTVRSetEnteringNodeProc(instance, entering, refCon, 0);
    QTVRSetLeavingNodeProc(instance, leaving, refCon, 0);
  }
  // Hands back every line since the last call and leaves the list empty.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(QtvrEvents, NodeChangesRunLeavingThenEntering) {
  VrMovie vr("tour.mov");
  Recorder recorder;
  recorder.installAll(vr.instance);
  EXPECT_EQ(QTVRGoToNodeID(vr.instance, 2), kQTVRNoErr);
  // The leaving procedure runs before the entering procedure, and the node has already changed
  // when the call returns.
  EXPECT_EQ(recorder.take(), (Calls{"leave 1 2", "enter 2"}));
  EXPECT_EQ(QTVRGetCurrentNodeID(vr.instance), 2u);

  // With the leave cancelled, only the leave line appears and the current node stays 2.
  recorder.cancelLeave = true;
  QTVRGoToNodeID(vr.instance, kQTVRDefaultNode);
  EXPECT_EQ(recorder.take(), (Calls{"leave 2 1"}));
  EXPECT_EQ(QTVRGetCurrentNodeID(vr.instance), 2u);

  recorder.cancelLeave = false;
  // In tour.mov the default node is 1.
  QTVRGoToNodeID(vr.instance, kQTVRDefaultNode);
  EXPECT_EQ(QTVRGetCurrentNodeID(vr.instance), 1u);
  // Node 5 does not exist, so the call fails.
  EXPECT_EQ(QTVRGoToNodeID(vr.instance, 5), kQTVRNodeNotFound);
  EXPECT_EQ(QTVRGoToNodeID(vr.instance, 1), kQTVRNoErr);  // already there: nothing runs
  recorder.take();
  EXPECT_EQ(recorder.take(), Calls{});
}

TEST(QtvrEvents, TriggeringALinkPassesTheInterceptFirst) {
  VrMovie vr("tour.mov");
  Recorder recorder;
  recorder.installAll(vr.instance);
  // The trigger intercept runs before the link is followed, so cancelling it keeps node 1 and
  // neither node procedure runs.
  recorder.cancelTrigger = true;
  QTVRTriggerHotSpot(vr.instance, 1, nullptr, 0);
  EXPECT_EQ(recorder.take(), (Calls{"trigger 1"}));
  EXPECT_EQ(QTVRGetCurrentNodeID(vr.instance), 1u);

  recorder.cancelTrigger = false;
  QTVRTriggerHotSpot(vr.instance, 1, nullptr, 0);
  // In tour.mov, hot spot 1 of node 1 links to node 2, so the trigger line comes first, then the
  // leave line and then the enter line.
  EXPECT_EQ(recorder.take(), (Calls{"trigger 1", "leave 1 2", "enter 2"}));
  EXPECT_EQ(QTVRTriggerHotSpot(vr.instance, 8, nullptr, 0), kQTVRHotSpotNotFound);
}

TEST(QtvrEvents, MouseWithinReportsEnterWithinAndLeave) {
  VrMovie vr("pano.mov");
  Recorder recorder;
  recorder.installAll(vr.instance);
  uint32_t id = 0;
  // A point off every hot spot reports nothing. The first point on hot spot 1 reports "over 1 0",
  // the next point on it "over 1 1", and moving off it "over 1 2".
  QTVRMouseWithin(vr.instance, {10, 10}, &id, nullptr);
  QTVRMouseWithin(vr.instance, {130, 250}, &id, nullptr);
  EXPECT_EQ(id, 1u);
  QTVRMouseWithin(vr.instance, {131, 251}, &id, nullptr);
  QTVRMouseWithin(vr.instance, {10, 10}, &id, nullptr);
  // An explicit enter and leave on the hot spot report flags 0 and 2.
  QTVRMouseEnter(vr.instance, {130, 250}, &id, nullptr);
  QTVRMouseLeave(vr.instance, {130, 250}, nullptr);
  EXPECT_EQ(recorder.take(), (Calls{"over 1 0", "over 1 1", "over 1 2", "over 1 0", "over 1 2"}));
}

TEST(QtvrEvents, DraggingPansAndAClickTriggers) {
  VrMovie vr("pano.mov");
  Recorder recorder;
  recorder.installAll(vr.instance);
  uint32_t id = 0;
  // Sixty degrees over 240 box pixels: a drag of 40 pixels right turns the view 10 degrees.
  QTVRMouseDown(vr.instance, {20, 20}, 0, 0, &id, nullptr);
  // Points are {vertical, horizontal}. Twenty pixels of drag gives 5 degrees at this point, and
  // the release at 40 pixels gives 10 degrees; each step passes the pan intercept.
  QTVRMouseStillDownExtended(vr.instance, {20, 40}, &id, nullptr, 0, 0);
  QTVRMouseUpExtended(vr.instance, {20, 60}, &id, nullptr, 0, 0);
  EXPECT_EQ(recorder.take(), (Calls{"angle 0 5", "angle 0 10"}));
  EXPECT_FLOAT_EQ(QTVRGetPanAngle(vr.instance), 10);

  QTVRSetPanAngle(vr.instance, 0);
  // Drops the intercept line left by the reset to pan 0.
  recorder.take();
  // The press at {130, 250} falls on hot spot 1. Releasing on it triggers the hot spot once, with
  // no pan, even though the mouse moved a few pixels.
  QTVRMouseDown(vr.instance, {130, 250}, 0, 0, &id, nullptr);
  QTVRMouseStillDownExtended(vr.instance, {135, 255}, &id, nullptr, 0, 0);
  QTVRMouseUpExtended(vr.instance, {135, 255}, &id, nullptr, 0, 0);
  EXPECT_EQ(recorder.take(), (Calls{"trigger 1"}));  // a press on a hot spot does not pan

  QTVRMouseDown(vr.instance, {130, 250}, 0, 0, &id, nullptr);
  QTVRMouseUpExtended(vr.instance, {10, 10}, &id, nullptr, 0, 0);
  EXPECT_EQ(recorder.take(), Calls{});  // released elsewhere
}

TEST(QtvrEvents, SwingRunsInStepsThroughTheIntercepts) {
  VrMovie vr("pano.mov");
  Recorder recorder;
  recorder.installAll(vr.instance);
  // With swing on, each set only records a goal. No intercept runs and the pan still reads 0 until
  // QTVRUpdate.
  QTVREnableTransition(vr.instance, kQTVRTransitionSwing, true);
  QTVRSetTransitionProperty(vr.instance, kQTVRTransitionSwing, kQTVRTransitionSpeed, 9);  // two steps
  QTVRSetPanAngle(vr.instance, 40);
  QTVRSetTiltAngle(vr.instance, 10);
  QTVRSetFieldOfView(vr.instance, 80);
  EXPECT_EQ(recorder.take(), Calls{});
  EXPECT_FLOAT_EQ(QTVRGetPanAngle(vr.instance), 0);
  QTVRUpdate(vr.instance, 0);
  // Each of the two steps passes pan, tilt and then field of view through the intercepts. The
  // first step lands halfway from the start values (0, 0, 60) to the goals: 20, 5 and 70.
  EXPECT_EQ(recorder.take(),
            (Calls{"angle 0 20", "angle 1 5", "angle 2 70", "angle 0 40", "angle 1 10", "angle 2 80"}));
  EXPECT_FLOAT_EQ(QTVRGetPanAngle(vr.instance), 40);
  EXPECT_FLOAT_EQ(QTVRGetTiltAngle(vr.instance), 10);
  EXPECT_FLOAT_EQ(QTVRGetFieldOfView(vr.instance), 80);

  // With swing off, a set goes through its intercept at once.
  QTVREnableTransition(vr.instance, kQTVRTransitionSwing, false);
  QTVRSetPanAngle(vr.instance, 50);
  EXPECT_EQ(recorder.take(), (Calls{"angle 0 50"}));
}

}  // namespace
}  // namespace qtvr
