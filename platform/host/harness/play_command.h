// modlet_host's "play" command: one sprite of a QuickTime member on a stage, driven by the score
// clock frame by frame, as the authoring host plays a movie.
//
//   modlet_host LIBRARY play MOVIE [--frames N] [--fps F] [--stage WxH] [--rect T,L,B,R]
//                                  [--offscreen|--direct] [--out DIR] [--png-every K]
//                                  [--score FILE] [--window]
//
// The member is made from MOVIE, its sprite (sprite 1) placed at --rect (default: the movie's
// own size at the stage's top left) on a white stage of --stage (default: just large enough).
// Without --window time is simulated: frame n is drawn at exactly round(n * 1000 / F) ms. Every
// K-th frame (default 1; 0: none) is written as DIR/frame-NNNN.png (the stage window) and the
// score's transcript as DIR/transcript.txt. --frames defaults to the movie's length at F frames
// per second (F defaults to 30). --window shows the stage in a window in real time instead.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

class ModletHost;
class ModletLibrary;

// args: what follows "play". Returns the program's exit status (2: bad usage).
int runPlayCommand(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args,
                   std::FILE* err);

}  // namespace host
