// Everything the user's choices decide about a render, as plain values. The shell fills it from
// its option menus when the render starts; the render and its output files read nothing else.
#pragma once

#include <QString>
#include <cstdint>

#include "controller/audio_output_files.h"

struct RenderOptions {
  bool splitting = false;  // any split choice but "No split"; the custom one splits only at BREAK
  int32_t splitSize = 0;   // characters per part
  bool announceParts = false;      // each part starts with its title and number
  bool numberBeforeTitle = false;  // ... in that order
  bool initialAndFinalSilence = false;
  bool maxVolume = false;          // render at full volume, then put the knob's volume back
  bool voicesIndependent = false;  // each voice keeps its own volume, speed and pitch
  bool removeLineBreaks = false;      // the line-break clean-up, soft form
  bool removeLineBreaksHard = false;  // ... and hard form
  QString conversionTable;            // path of the table to apply first; "" for none
  Mp3Quality mp3Quality = Mp3Quality::None;
  bool idlePriority = false;  // the encoder runs at idle priority
};
