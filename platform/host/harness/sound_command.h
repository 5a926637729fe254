// modlet_host's "sound" command: plays a WAV file through a Modlet's sound engine as the host plays
// its own sounds, and prints what the host sees.
//
//   modlet_host LIBRARY sound WAV [--channel N] [--loop K] [--chunk-log]
//
// It opens the engine, sets the channel's format from the WAV, hands the samples in (as one buffer
// per second of sound, or as one looping buffer that plays K times), plays, and prints each change
// of a buffer's state (0 queued, 1 playing, 2 finished) and the frames played. --chunk-log also
// prints the chunks the engine queued on the Sound Manager. With $AUDIO_SINK_FILE the sound lands
// in that file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/modlet_sound_engine.h"

namespace host {

// args: what follows "sound". Returns the program's exit status.
int runSoundCommand(modlet::SoundEngine* engine, const std::vector<std::string>& args, std::FILE* out,
                    std::FILE* err);

}  // namespace host
