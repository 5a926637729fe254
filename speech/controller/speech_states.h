// The requests that commands post to the speech controller's tick and the states the tick moves
// through, and the kinds of render and audio file a render makes. Defined once for the whole program.
#pragma once

#include <cstdint>

// What a command asks of the next tick.
enum class Request : int32_t {
  None = 0,
  Speak = 1,
  NextLine = 2,
  Stop = 3,
  Pause = 4,
  Resume = 5,
  Render = 6,
  Listen = 7,
  Close = 8,
  AbortRender = 9,
};

// What the controller is doing; only the controller changes it, through setState().
enum class State : int32_t {
  Idle = 0,
  Speaking = 1,
  Paused = 2,
  PausedListening = 3,
  Rendering = 4,
  Listening = 5,
};

// Who asked for a render: the user from the menu, the command line, or the batch conversion.
enum class RenderKind : int32_t { Interactive = 0, CommandLine = 1, Batch = 2 };

// An audio output file's type; the numbers are the save dialog's filter indexes, remembered in the
// settings as "ExtensionFilterIndex".
enum class AudioFileType : int16_t { Wav = 1, Mp3 = 2 };
