// The speech program's exit statuses.
#pragma once

inline constexpr int kExitDone = 0;          // what was asked was done, its output written
inline constexpr int kExitNotDone = 1;       // the run could not start, or made nothing
inline constexpr int kExitRenderFailed = 2;  // a render started but failed or was aborted, or a
                                             // read-aloud in which the engine spoke no line
