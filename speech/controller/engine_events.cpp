// Events of the engines, on the UI thread: the word being spoken is selected in the editor, and
// the end of a stream kicks the tick so the next line follows without waiting for a regular tick,
// and a stream the voice could not speak is told to the user.
#include "controller/engine_failure.h"
#include "controller/speech_controller.h"

void SpeechController::wordSpoken(long stream, int32_t position, int32_t length) {
  if (!ports_.editor.caretTracking() || !HighlightWords || LineCount <= 0) return;
  // A stream the tick did not hand over is the entry before CurrentLine, which the tick has
  // already moved past the entry it handed to the engine.
  const auto spoken = entryOfStream_.find(stream);
  const int32_t entry = spoken != entryOfStream_.end() ? spoken->second : CurrentLine - 1;
  if (entry < 0 || entry >= LineCount) return;
  ports_.editor.selectWord(LineStarts[entry] + position - 1, length);
}

void SpeechController::streamEnded() {
  // The tick has already moved CurrentLine past the entry it handed to the engine.
  const int32_t entry = CurrentLine - 1;
  if (ports_.engines.takeFailedStream().engineFailed && entry >= 0 && entry < LineCount)
    ports_.script.scriptLineSkipped(Lines[entry], kEngineFailedOnLine);
  ports_.shell.kick();
}
