// The score runner drives sprites as the authoring host does: what each frame sends an actor, in
// which order, at which time, and what the transcript says.
#include <gtest/gtest.h>

#include <core/clock.h>

#include <array>
#include <sstream>

#include "host/modlet_host.h"
#include "host/score_runner.h"

namespace {

// An actor that notes each call with the clock's time, and answers "mediaBusy" with 0.
struct RecordingActor {
  // The ops get a pointer to face, and of() casts it back to the whole RecordingActor, so face has
  // to stay the first member.
  modlet::Actor face{&kOps};
  // One "time call" entry for each noted call, in the order the runner made the calls.
  std::vector<std::string> calls;
  // A copy of every event record handleEvent received, in order, for the tests that check mouse
  // fields.
  std::vector<modlet::SpriteEventRecord> events;
  // Starts at 1; the first test expects 0 once the runner is gone, so the runner releases one
  // reference more than it adds.
  int references = 1;
  // Kept from setSpriteCallback so that draw can ask the site for a redraw.
  modlet::HostSpriteCallback* callback = nullptr;
  // getProp builds its answer through these values, so each test sets the pointer before running
  // frames.
  modlet::HostValues* values = nullptr;

  static RecordingActor& of(modlet::Actor* self) { return *reinterpret_cast<RecordingActor*>(self); }
  void note(const std::string& call) {
    // The time is core::clock() at the moment of the call; while a ScoreClock is in use that is
    // score time, for example 33 for frame 1 at 30 frames a second.
    calls.push_back(std::to_string(core::clock().steady().count()) + " " + call);
  }
  static const modlet::ActorOps kOps;
};

// Built once by a lambda that runs at start-up; any op it does not set stays value-initialized.
const modlet::ActorOps RecordingActor::kOps = [] {
  modlet::ActorOps ops{};
  ops.addRef = [](modlet::Actor* self) { return std::uint32_t(++of(self).references); };
  ops.release = [](modlet::Actor* self) { return std::uint32_t(--of(self).references); };
  // Ignores which property is asked for and always answers the integer 0, which the transcript
  // shows as "mediaBusy = 0".
  ops.getProp = [](modlet::Actor* self, modlet::Symbol, modlet::HostValue* out) {
    of(self).note("get");
    return of(self).values->ops->fromInteger(of(self).values, 0, out);
  };
  ops.setProp = [](modlet::Actor* self, modlet::Symbol, const modlet::HostValue*) {
    of(self).note("set");
    return modlet::kOk;
  };
  ops.setSpriteCallback = [](modlet::Actor* self, modlet::HostSpriteCallback* callback) {
    of(self).callback = callback;
    return modlet::kOk;
  };
  ops.reportChanges = [](modlet::Actor* self, modlet::SpriteChangeRecord* record, modlet::HostChangeTarget*) {
    of(self).note("changes " + std::to_string(record->askChanges));
    return modlet::kOk;
  };
  // A point hits when its v is under 100, so a mouse at v 50 lands on the sprite and one at v 150
  // misses it.
  ops.hitTest = [](modlet::Actor*, std::uintptr_t, const modlet::HostPoint* point, std::int32_t* hit) {
    *hit = point->v < 100;
    return modlet::kOk;
  };
  ops.draw = [](modlet::Actor* self, const modlet::SpriteDrawRecord* record, std::uintptr_t,
                modlet::HostDrawingDestination* context) {
    modlet::DrawDescription description{};
    context->ops->nativeDescription(context, &description);
    of(self).note("draw " + std::to_string(description.words[0]) + " flags " + std::to_string(record->flags));
    // Only the DIB context asks for a redraw, so just one of each frame's two draws counts, and
    // the transcript's redraws go 1, 2, 3.
    if (description.words[0] == modlet::kDrawDib) of(self).callback->ops->redraw(of(self).callback);
    return modlet::kOk;
  };
  // Claims every event as handled, which is why every mouse line in the transcript ends with
  // "handled 1".
  ops.handleEvent = [](modlet::Actor* self, modlet::SpriteEventRecord* event, std::int32_t* playState,
                       std::int32_t* handled) {
    of(self).note("event " + std::to_string(event->kind) + " when " + std::to_string(event->when) + " play " +
                  std::to_string(*playState));
    of(self).events.push_back(*event);
    *handled = 1;
    return modlet::kOk;
  };
  return ops;
}();

class ScoreRunnerTest : public testing::Test {
 protected:
  host::ScoreFile score(const std::string& text) {
    std::istringstream in(text);
    return host::readScore(in);
  }
  host::ModletHost modletHost;
  host::SpriteStage stage{64, 48};
  RecordingActor actor;
  std::ostringstream transcript;
};

TEST_F(ScoreRunnerTest, EachFrameBeginsThenIdlesThenDrawsOffscreenBeforeTheWindowThenAsksForChanges) {
  actor.values = modletHost.values();
  const host::ScoreFile lines = score("1 sprite 1 set movierate 2.0\n");
  // The ScoreClock stands in for core::clock() while it lives; this pointer checks that the
  // earlier clock is back once the scope below ends.
  const core::Clock* before = &core::clock();
  {
    host::ScoreClock clock(true);
    // At 30 frames a second, frames 0, 1 and 2 start at 0, 33 and 67 ms, and finish(3) runs at 100
    // ms.
    host::ScoreRunner runner(modletHost, stage, clock, lines, 30, transcript);
    runner.addSprite(1, &actor.face, {0, 0, 10, 10});
    for (int frame = 0; frame < 3; ++frame) runner.runFrame(frame);
    // Sends one more idle event, reads mediaBusy and then sends the end event, with no draw and no
    // change report, as the last three expected calls show.
    runner.finish(3);
  }
  // Event 16 comes once, before the first idle event, and event 17 comes once at the end, in step
  // with "begins" and "ends". The set scored for frame 1 runs before that frame's idle event.
  const std::vector<std::string> expected = {
      "0 event 16 when 0 play 1",
      "0 event 0 when 0 play 1",
      "0 draw 2 flags 64",
      "0 draw 1 flags 64",
      "0 changes 1",
      "33 set",
      "33 event 0 when 33 play 1",
      "33 draw 2 flags 64",
      "33 draw 1 flags 64",
      "33 changes 1",
      "67 event 0 when 67 play 1",
      "67 draw 2 flags 64",
      "67 draw 1 flags 64",
      "67 changes 1",
      "100 event 0 when 100 play 1",
      "100 get",
      "100 event 17 when 100 play 1",
  };
  EXPECT_EQ(expected, actor.calls);
  EXPECT_EQ(
      "frame 0 at 0 ms: sprite 1 begins\n"
      "frame 0 at 0 ms: sprite 1 redraws 1 state changes 0 change reports 0\n"
      "frame 1 at 33 ms: sprite 1 set movierate 2.0: 0x00000000\n"
      "frame 1 at 33 ms: sprite 1 redraws 2 state changes 0 change reports 0\n"
      "frame 2 at 67 ms: sprite 1 redraws 3 state changes 0 change reports 0\n"
      "end at 100 ms: sprite 1 mediaBusy = 0\n"
      "end at 100 ms: sprite 1 ends\n"
      "end at 100 ms: sprite 1 redraws 3 state changes 0 change reports 0\n",
      transcript.str());
  EXPECT_EQ(0, actor.references) << "the runner gives the sprite's reference back";
  EXPECT_EQ(before, &core::clock()) << "the clock in use before the score is back";
}

TEST_F(ScoreRunnerTest, FrameTimesStayAbsoluteOverALongScore) {
  actor.values = modletHost.values();
  const host::ScoreFile none;
  host::ScoreClock clock(true);
  host::ScoreRunner runner(modletHost, stage, clock, none, 30, transcript);
  runner.addSprite(1, &actor.face, {0, 0, 10, 10});
  for (int frame = 0; frame <= 3000; ++frame) runner.runFrame(frame);
  // The run has 3001 frames, and the last starts at frameStartMs(3000, 30) = 100000 ms; adding a
  // rounded 33 ms per frame would end at 99000.
  EXPECT_EQ(100000, clock.elapsed());
  EXPECT_EQ("100000 changes 1", actor.calls.back());
}

TEST_F(ScoreRunnerTest, LinesForMissingSpritesMembersAndMiceSayWhatBecameOfThem) {
  actor.values = modletHost.values();
  // Sprite 2 was never added, and the member line gets the result code shown. A press at v 50 hits
  // the sprite. The move and release at v 150 still go to sprite 1 because the press holds the
  // mouse. A new press at v 150 misses and names no sprite.
  const host::ScoreFile lines = score(
      "0 sprite 2 get rect\n"
      "0 member set loop 1\n"
      "0 mouse 1 50 5\n"
      "0 mouse 0 150 5\n"
      "0 mouse 3 150 5\n"
      "0 mouse 1 150 5\n");
  host::ScoreClock clock(true);
  host::ScoreRunner runner(modletHost, stage, clock, lines, 30, transcript);
  runner.addSprite(1, &actor.face, {0, 0, 10, 10});
  runner.runFrame(0);
  EXPECT_EQ(
      "frame 0 at 0 ms: sprite 1 begins\n"
      "frame 0 at 0 ms: sprite 2 is not on the stage\n"
      "frame 0 at 0 ms: member set loop 1: 0x80040001\n"
      "frame 0 at 0 ms: mouse 1 50 5: sprite 1 handled 1\n"
      "frame 0 at 0 ms: mouse 0 150 5: sprite 1 handled 1\n"  // the press holds the mouse
      "frame 0 at 0 ms: mouse 3 150 5: sprite 1 handled 1\n"
      "frame 0 at 0 ms: mouse 1 150 5\n"
      "frame 0 at 0 ms: sprite 1 redraws 1 state changes 0 change reports 0\n",
      transcript.str());
}

TEST_F(ScoreRunnerTest, EveryEventCarriesWhereTheMouseIsAndItsButtons) {
  actor.values = modletHost.values();
  // Frame 3's line gives button state 8 itself, and that replaces the tracked state; the other
  // lines leave the buttons to the host's tracking.
  const host::ScoreFile lines = score(
      "0 mouse 1 50 5\n"
      "1 mouse 0 60 7\n"
      "2 mouse 3 70 8\n"
      "3 mouse 0 80 9 8\n");
  host::ScoreClock clock(true);
  host::ScoreRunner runner(modletHost, stage, clock, lines, 30, transcript);
  runner.addSprite(1, &actor.face, {0, 0, 10, 10});
  for (int frame = 0; frame < 4; ++frame) runner.runFrame(frame);
  // clang-format off
  const std::vector<std::array<int, 4>> expected = {  // kind, v, h, buttons
      {16, 0, 0, 0},
      {1, 50, 5, 1}, {0, 50, 5, 1},   // the press, then the frame's idle event where it happened
      {0, 60, 7, 1}, {0, 60, 7, 1},   // still down
      {3, 70, 8, 0}, {0, 70, 8, 0},   // released
      {0, 80, 9, 8}, {0, 80, 9, 8},   // the line's own button state
  };
  // clang-format on
  std::vector<std::array<int, 4>> got;
  // Each idle event repeats the last mouse position and buttons, so the press at frame 0 is
  // followed by an idle event at (50, 5) with button 1 down. The begin event, 16, comes before any
  // mouse line and carries zeros.
  for (const modlet::SpriteEventRecord& e : actor.events) got.push_back({e.kind, e.v, e.h, e.buttons});
  EXPECT_EQ(expected, got);
}

}  // namespace
