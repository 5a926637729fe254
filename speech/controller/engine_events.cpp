// Events of the engines, on the UI thread: the word being spoken is selected in the editor, and
// the end of a stream kicks the tick so the next line follows without waiting for a regular tick,
// and a stream the voice could not speak is told to the user.
#include "controller/engine_failure.h"
#include "controller/speech_controller.h"

void SpeechController::wordSpoken(long stream, int32_t position, int32_t length) {
  if (!ports_.editor.caretTracking() || !HighlightWords) return;
  const auto spoken = startOfStream_.find(stream);
  if (spoken != startOfStream_.end()) return ports_.editor.selectWord(spoken->second + position - 1, length);
  // A stream the tick did not hand over is the entry before CurrentLine, which the tick has
  // already moved past the entry it handed to the engine; a render's line still being written is
  // CurrentLine itself.
  const int32_t entry = writingIntoOutput_ ? CurrentLine : CurrentLine - 1;
  if (LineCount <= 0 || entry < 0 || entry >= LineCount) return;
  ports_.editor.selectWord(LineStarts[entry] + position - 1, length);
}

void SpeechController::streamEnded() {
  reportFailedLine();
  ports_.shell.kick();
}

// Told once, by the end event or by the tick that sees the engine done, whichever comes first; a
// line written into a render's output is told by SpeakToFile, which counts it in the render.
void SpeechController::reportFailedLine() {
  if (writingIntoOutput_) return;
  // The tick has already moved CurrentLine past the entry it handed to the engine.
  const int32_t entry = CurrentLine - 1;
  const FailedStream failed = ports_.engines.takeFailedStream();
  if (!failed.engineFailed || entry < 0 || entry >= LineCount) return;
  linesFailed_ += 1;
  tellFailedLine(Lines[entry], failed);
}

void SpeechController::tellFailedLine(const QString& line, const FailedStream& failed) {
  if (!failed.engineMissing) ports_.script.scriptLineSkipped(line, kEngineFailedOnLine);
}
