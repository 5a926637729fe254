// The demo player's score: the clock that sets each frame's time, and the score file whose lines
// drive sprite and member scripts at given frames.
//
//   FRAME sprite N set PROP VALUE      FRAME sprite N get PROP
//   FRAME sprite N call METHOD ARGS    FRAME member set PROP VALUE
//   FRAME mouse KIND V H [BUTTONS]
//
// A mouse line is a host mouse event of KIND (1 press, 3 release, 0 idle or move, 23 enter,
// 24 leave ...) at stage point (V, H), vertical first; BUTTONS is the button-state byte, and
// without it the host's own button tracking sets it (buttonsAfter).
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Frame n of a score at `fps` frames per second starts at round(n * 1000 / fps) milliseconds:
// absolute, so whole-millisecond steps never drift.
std::int64_t frameStartMs(int frame, double fps);

struct ScoreMouse {
  std::int32_t kind = 0;
  std::int32_t v = 0, h = 0;
  std::optional<std::uint8_t> buttons;
};

// The host's button tracking: the button-state byte after an event of `kind`. Left presses (1,
// double click 2) set bit 0 and releases (3, 4 outside the sprite) clear it; right presses (5,
// double click 6) set bit 3 and the right release (7) clears it; other kinds change nothing.
std::uint8_t buttonsAfter(std::int32_t kind, std::uint8_t buttons);

struct ScoreCommand {
  enum class Target { Sprite, Member, Mouse };
  enum class Verb { Set, Get, Call };
  int frame = 0;
  Target target = Target::Sprite;
  int sprite = 0;  // sprites only
  Verb verb = Verb::Set;
  std::string name;               // property or method
  std::vector<std::string> args;  // the value of a set, the arguments of a call
  ScoreMouse mouse;               // mouse lines only
  int line = 0;
};

struct ScoreFile {
  std::vector<ScoreCommand> commands;  // in file order
  // The first line that could not be read, as "line N: why"; empty when all were read.
  std::string error;
  // The commands of one frame, in file order.
  std::vector<const ScoreCommand*> at(int frame) const;
};

ScoreFile readScore(std::istream& in);

}  // namespace host
