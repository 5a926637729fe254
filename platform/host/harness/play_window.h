// The "play" command's window: the stage shown while the score runs in real time.
#pragma once

#include <functional>
#include <string>

#include "host/score_runner.h"

namespace host {

// Runs frames 0 to frames - 1, each when its start time has come on the real clock (late frames
// run at once, none is skipped), showing the stage after each; `afterFrame` returning false, or
// the window closing, ends the score early. Returns the number of frames run.
int runScoreInWindow(SpriteStage& stage, ScoreRunner& runner, ScoreClock& clock, int frames, double fps,
                     const std::string& title, const std::function<bool(int)>& afterFrame);

}  // namespace host
