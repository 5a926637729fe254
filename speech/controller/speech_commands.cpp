// The commands by which the user and the script start, stop, pause and resume speech and keyword
// waits. None touches an engine: each posts its request for the tick. UI thread only.
#include <algorithm>

#include "controller/speech_controller.h"

void SpeechController::speak(const QString& text, int32_t startLine, int32_t stopLine, EditorFollow follow,
                             int32_t startColumn) {
  PendingText = text;
  StartLine = startLine;
  StartColumn = startColumn;
  StopLine = stopLine;
  CaretFollows = follow.caret;
  if (follow.caret) CaretLineOffset = follow.caretLineOffset;
  HighlightWords = follow.words;
  SpeechRequest = Request::Speak;
}

namespace {

// The caret follows speech only while the user tracks it; the spoken words are selected.
EditorFollow tracking(bool on, int32_t caretLineOffset) {
  return {on, caretLineOffset, true};
}

}  // namespace

void SpeechController::speakOrStop() {
  switch (state()) {
    case State::Idle:
      speak(ports_.editor.editorText(), 0, kToTheEnd, tracking(ports_.editor.caretTracking(), 1));
      break;
    case State::Speaking:
    case State::Paused:
    case State::PausedListening:
    case State::Listening:
      SpeechRequest = Request::Stop;
      ports_.editor.placeCaretAtLine(CurrentLine - 1, false);
      break;
    default:  // a render is stopped from its progress window
      break;
  }
  ports_.shell.kick();
}

void SpeechController::speakFromCaretLineOrStop() {
  if (state() == State::Idle) {
    speak(ports_.editor.editorText(), ports_.editor.caretLine(), kToTheEnd,
          tracking(ports_.editor.caretTracking(), 1));
  } else if (state() == State::Speaking) {
    SpeechRequest = Request::Stop;
  }
  ports_.shell.kick();
}

void SpeechController::speakLine(int32_t step) {
  if (stopSpeakingNow()) {
    const int32_t last = std::max(0, ports_.editor.editorLineCount() - 1);
    const int32_t line = std::clamp(ports_.editor.caretLine() + step, 0, last);
    ports_.editor.placeCaretAtLine(line, true);
    speak(ports_.editor.editorText(), line, line + 1, tracking(ports_.editor.caretTracking(), 0));
  }
  ports_.shell.kick();
}

void SpeechController::pauseResume() {
  switch (state()) {
    case State::Speaking:
    case State::Listening:
      SpeechRequest = Request::Pause;
      // A highlighted word already shows the listener the place; the caret would take it away.
      if (!keepsTrackedWord()) ports_.editor.placeCaretAtLine(CurrentLine - 1, false);
      break;
    case State::Paused:
    case State::PausedListening:
      SpeechRequest = Request::Resume;
      break;
    default:
      break;
  }
  ports_.shell.kick();
}

bool SpeechController::stopSpeakingNow() {
  if (state() == State::Speaking) stop();
  return state() == State::Idle;
}

void SpeechController::requestStop() {
  SpeechRequest = Request::Stop;
}

void SpeechController::listen(const QStringList& keywords) {
  RecognitionTimeout = kWaitForEver;
  RecognitionKeywords = keywords;
  SpeechRequest = Request::Listen;
}

void SpeechController::listen(const QStringList& keywords, int32_t timeoutSeconds) {
  RecognitionTimeout = timeoutSeconds;
  RecognitionKeywords = keywords;
  RecognitionTimedOut = false;
  SpeechRequest = Request::Listen;
}

void SpeechController::close() {
  SpeechRequest = Request::Close;
}

void SpeechController::holdScriptUntil(std::chrono::system_clock::time_point until) {
  WaitPending = 1;
  WaitUntil = until;
}
