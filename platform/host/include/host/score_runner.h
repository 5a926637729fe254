// The demo host's score clock and frame loop: the sprites of a score on a stage, driven frame by
// frame as the authoring host drives them, with a transcript of what happened.
//
// Frame n (from 0) starts at round(n * 1000 / fps) ms; with a fake clock the process's clock is
// set to that time first. Each frame then:
//   1. kind 16 to each sprite on its first frame, then the score lines of the frame in file order;
//   2. the idle event (kind 0) to every sprite;
//   3. each sprite drawn into the offscreen stage image (kind 2), the offscreen image copied
//      into the window, each sprite drawn into the window context (kind 1): an actor draws only
//      in the pass of its own mode;
//   4. every sprite asked to report changes; changed callback counts go to the transcript.
// finish(n) ends the score at frame n's time: an idle event, each sprite's mediaBusy, then kind 17.
//
// Transcript lines ("T" the frame's start in ms):
//   frame F at T ms: sprite N begins            frame F at T ms: sprite N set PROP VALUE: 0xRESULT
//   frame F at T ms: sprite N get PROP = VALUE  frame F at T ms: sprite N call METHOD ARGS = VALUE
//   frame F at T ms: member set PROP VALUE: 0xRESULT
//   frame F at T ms: mouse KIND V H[: sprite N handled H]...   (each sprite hit at the point,
//                                                              or the sprite a press holds)
//   frame F at T ms: script LINE     (the host transcript: "do" texts, sprite messages, cue points)
//   at T ms: mouse KIND V H[: ...]   at T ms: script LINE      (the stage window's mouse, sendMouse)
//   frame F at T ms: sprite N redraws R state changes S change reports C
//   end at T ms: sprite N mediaBusy = VALUE     end at T ms: sprite N ends
//   end at T ms: sprite N redraws R state changes S change reports C
// The counts are the sprite callback's so far, written when redraws or state changes moved.
// A failing get or call writes ": 0xRESULT" in place of " = VALUE".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/modlet_abi.h"
#include "host/modlet_member_abi.h"
#include "host/sprite_score.h"
#include "host/sprite_stage.h"

namespace host {

class ModletHost;

// Sets the time each frame starts at: a fake clock installed for the runner's life, or the
// real clock, which only tells how long to wait.
class ScoreClock {
 public:
  explicit ScoreClock(bool fake);
  ~ScoreClock();
  ScoreClock(const ScoreClock&) = delete;
  ScoreClock& operator=(const ScoreClock&) = delete;

  bool fake() const { return fake_ != nullptr; }
  // Fake: moves the clock to `ms` after the start. Real: nothing.
  void moveTo(std::int64_t ms);
  // Milliseconds since the start.
  std::int64_t elapsed() const;

 private:
  struct Fake;
  std::unique_ptr<Fake> fake_;
  std::chrono::steady_clock::time_point realStart_;
};

class ScoreRunner {
 public:
  ScoreRunner(ModletHost& host, SpriteStage& stage, ScoreClock& clock, const ScoreFile& score, double fps,
              std::ostream& transcript);
  ~ScoreRunner();
  ScoreRunner(const ScoreRunner&) = delete;
  ScoreRunner& operator=(const ScoreRunner&) = delete;

  // A sprite showing `actor` (the runner takes the caller's reference) from frame 0 to the end.
  void addSprite(std::int32_t number, modlet::Actor* actor, const modlet::HostRect& rect,
                 std::int32_t ink = kInkCopy);
  // The member that "member" lines reach (not owned).
  void setMember(modlet::Asset* asset) { member_ = asset; }

  void runFrame(int frame);
  void finish(int frame);
  // A mouse event from outside the score (the stage window), at once and at the clock's time; it
  // goes where a score line's would, and its lines start "at T ms: " instead of the frame.
  void sendMouse(const ScoreMouse& mouse);

 private:
  struct Sprite;
  void runLine(int frame, const ScoreCommand& command);
  void runSpriteLine(const std::string& prefix, const ScoreCommand& command);
  void runMemberLine(const std::string& prefix, const ScoreCommand& command);
  void runMouseLine(const std::string& prefix, const ScoreMouse& mouse, std::int64_t ms);
  // The host transcript's lines (scripts the plug-in ran, sprite messages, cue points) not yet written.
  void writeHostTranscript(const std::string& prefix);
  // The event at the host mouse's place and button state; what the sprite says it handled.
  std::int32_t sendEvent(Sprite& sprite, std::int32_t kind, std::int64_t ms);
  void drawPass(std::uintptr_t contextKind);
  // Callback counts of the sprites whose redraws or state changes moved (all with `always`).
  void writeCounts(const std::string& prefix, bool always);
  std::string framePrefix(int frame) const;
  Sprite* sprite(std::int32_t number);

  ModletHost& host_;
  SpriteStage& stage_;
  ScoreClock& clock_;
  const ScoreFile& score_;
  double fps_;
  std::ostream& out_;
  std::vector<std::unique_ptr<Sprite>> sprites_;
  modlet::Asset* member_ = nullptr;
  std::size_t hostLinesWritten_ = 0;
  // Where the host's mouse is and which buttons are down: every event a sprite gets carries them.
  std::int32_t mouseV_ = 0, mouseH_ = 0;
  std::uint8_t mouseButtons_ = 0;
  // The sprite a press went to: it gets the mouse until the buttons are up, wherever the mouse is.
  std::int32_t pressedSprite_ = 0;
};

}  // namespace host
