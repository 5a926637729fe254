// The time base on a fake clock: callbacks fire once per crossing, in the armed direction, and may
// re-arm or cancel from inside.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "quicktime/time_base.h"

namespace qt {
namespace {

using namespace std::chrono_literals;

// Fixture that puts clock_ in place through core::setClock for each test, so a time base moves
// only when a test advances the fake clock. TearDown puts the previous clock back, so the pointer
// to the member clock_ does not outlive the fixture.
class QtTimeBase : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = core::setClock(&clock_); }
  void TearDown() override { core::setClock(previous_); }
  // Callbacks in these tests fire from service() or serviceInterruptTime(), not from the clock
  // step itself, so each step is followed by a service.
  void run(TimeBase& base, std::chrono::milliseconds by) {
    clock_.advance(by);
    base.service();
  }
  core::FakeClock clock_;
  core::Clock* previous_ = nullptr;
};

TEST_F(QtTimeBase, AtTimeCallbacksFireOnceInTheirDirection) {
  TimeBase base(600);
  base.setEnd(6000);
  std::vector<std::string> fired;
  auto* forward = base.newCallBack(kCallBackAtTime | kCallBackAtInterrupt);
  auto* backward = base.newCallBack(kCallBackAtTime);
  // The trigger pairs are a time and its scale: 1000 at scale 1000 and 60 at scale 60 are both one
  // second, on a base whose own scale is 600.
  base.callMeWhen(
      forward, [&](TimeCallBack&, long refCon) { fired.push_back("fwd" + std::to_string(refCon)); }, 7,
      kTriggerTimeForward, 1000, 1000);
  base.callMeWhen(
      backward, [&](TimeCallBack&, long) { fired.push_back("bwd"); }, 0, kTriggerTimeBackward, 60, 60);

  // Trace: 500 ms reaches 0.5 s with no crossing, 600 ms more reaches 1.1 s and fires "fwd7", and
  // the last 600 ms reaches 1.7 s.
  base.setRate(kFixed1);
  run(base, 500ms);
  EXPECT_TRUE(fired.empty());
  run(base, 600ms);  // passes 1000 ms
  // The forward callback fires once and is left disarmed, and the backward one ignores a forward
  // crossing of its second.
  run(base, 600ms);
  EXPECT_EQ(fired, std::vector<std::string>{"fwd7"});
  EXPECT_FALSE(forward->armed());

  base.setRate(-kFixed1);  // back over 1 s (60 ticks at scale 60)
  // Running backwards from 1.7 s to 0.7 s crosses the one-second mark in the backward direction.
  run(base, 1000ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"fwd7", "bwd"}));
  // From 0.7 s to 0.2 s no trigger is crossed.
  run(base, 500ms);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(QtTimeBase, CallbacksRearmAndCancelFromInside) {
  TimeBase base(1000);
  base.setEnd(10000);
  std::vector<TimeValue> times;
  auto* tick = base.newCallBack(kCallBackAtTime);
  auto* other = base.newCallBack(kCallBackAtTime);
  // Held in a named std::function so that the callback can pass itself back to callMeWhen when it
  // re-arms.
  std::function<void(TimeCallBack&, long)> rearm = [&](TimeCallBack& self, long) {
    times.push_back(base.time());
    // The next trigger is counted from the time it fired (200, then 350), not from the time it was
    // due.
    if (times.size() < 3) base.callMeWhen(&self, rearm, 0, kTriggerTimeEither, base.time() + 100, 1000);
    base.cancelCallBack(other);  // due in the same service, cancelled before it fires
  };
  bool otherFired = false;
  base.callMeWhen(tick, rearm, 0, kTriggerTimeForward, 100, 1000);
  base.callMeWhen(
      other, [&](TimeCallBack&, long) { otherFired = true; }, 0, kTriggerTimeForward, 150, 1000);
  base.setRate(kFixed1);
  // Trace: 200 fires at 200 and re-arms for 300, 350 fires and re-arms for 450, 500 fires and
  // stops re-arming, so 650 adds nothing.
  run(base, 200ms);
  run(base, 150ms);
  run(base, 150ms);
  run(base, 150ms);
  EXPECT_EQ(times, (std::vector<TimeValue>{200, 350, 500}));
  EXPECT_FALSE(otherFired);
}

TEST_F(QtTimeBase, TimeJumpCallbacksFireAfterASetTime) {
  TimeBase base(600);
  base.setEnd(600);
  int jumps = 0;
  auto* jump = base.newCallBack(kCallBackAtTimeJump | kCallBackAtInterrupt);
  base.callMeWhen(
      jump, [&](TimeCallBack&, long) { ++jumps; }, 0, 0, 0, 0);
  base.service();
  EXPECT_EQ(jumps, 0);
  base.setTime(300);
  base.service();
  base.service();
  EXPECT_EQ(jumps, 1);
  base.disposeCallBack(jump);
  base.setTime(100);
  base.service();
  EXPECT_EQ(jumps, 1);
}

TEST_F(QtTimeBase, InterruptTimeCallbacksFireBetweenTasksWithoutStealingTheOthersMoments) {
  TimeBase base(1000);
  base.setEnd(10000);
  std::vector<std::string> fired;
  auto* cue = base.newCallBack(kCallBackAtTime | kCallBackAtInterrupt);
  auto* stop = base.newCallBack(kCallBackAtTime);
  auto* jump = base.newCallBack(kCallBackAtTimeJump | kCallBackAtInterrupt);
  base.callMeWhen(
      cue, [&](TimeCallBack&, long) { fired.push_back("cue"); }, 0, kTriggerTimeForward, 100, 1000);
  base.callMeWhen(
      stop, [&](TimeCallBack&, long) { fired.push_back("stop"); }, 0, kTriggerTimeForward, 150, 1000);
  base.callMeWhen(
      jump, [&](TimeCallBack&, long) { fired.push_back("jump"); }, 0, 0, 0, 0);
  base.setRate(kFixed1);
  // The clock moves with no service, so both the 100 and 150 triggers are already past at the
  // first check.
  clock_.advance(200ms);
  base.serviceInterruptTime();
  EXPECT_EQ(fired, std::vector<std::string>{"cue"}) << "the task-time callback waits for a task";
  base.service();
  EXPECT_EQ(fired, (std::vector<std::string>{"cue", "stop"})) << "its moment passed before: not skipped";

  base.setTime(50);
  // Both kinds of service run after one jump, and the jump is still reported only once.
  base.serviceInterruptTime();
  base.service();
  EXPECT_EQ(fired, (std::vector<std::string>{"cue", "stop", "jump"})) << "one jump, one call";

  // A rate of zero stops the base; the jump callback is then armed again before the next jump.
  base.setRate(0);
  base.callMeWhen(
      jump, [&](TimeCallBack&, long) { fired.push_back("jump"); }, 0, 0, 0, 0);
  base.setTime(10);
  base.serviceInterruptTime();
  EXPECT_EQ(fired.size(), 3u) << "a standing base waits for its task";
  base.service();
  EXPECT_EQ(fired.size(), 4u);
}

// Reads time() with no service call, so the time follows the clock directly.
TEST_F(QtTimeBase, TimeStopsAtTheEnds) {
  TimeBase base(600);
  base.setEnd(600);
  base.setRate(2 * kFixed1);
  clock_.advance(400ms);
  // 0.4 s at rate 2 is 0.8 s, which is 480 units at scale 600.
  EXPECT_EQ(base.time(), 480);
  clock_.advance(400ms);
  // Another 0.4 s would give 960, but the time is held at the end of 600.
  EXPECT_EQ(base.time(), 600);
  EXPECT_TRUE(base.atEnd());
  // 600 units at scale 600 make one second, which is 60 at scale 60.
  EXPECT_EQ(base.timeIn(60), 60);
}

}  // namespace
}  // namespace qt
