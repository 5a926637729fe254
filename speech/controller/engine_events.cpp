// Events of the engines, on the UI thread: the word being spoken is selected in the editor, and
// the end of a stream kicks the tick so the next line follows without waiting for a regular tick,
// and a stream the voice could not speak is told to the user.
#include "controller/speech_controller.h"

void SpeechController::wordSpoken(int32_t position, int32_t length) {
  if (!ports_.editor.caretTracking() || !HighlightWords || LineCount <= 0) return;
  // The tick has already moved CurrentLine past the entry it handed to the engine.
  const int32_t entry = CurrentLine - 1;
  if (entry < 0 || entry >= LineCount) return;
  ports_.editor.selectWord(LineStarts[entry] + position - 1, length);
}

void SpeechController::streamEnded() {
  ports_.engines.takeFailedVoice();
  ports_.shell.kick();
}
