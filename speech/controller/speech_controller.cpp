// The speech controller's tick: the only code that starts, advances, pauses, resumes and stops
// speech, renders and keyword waits, and the only writer of the state. Commands post a request
// and let the tick act; the tick runs every 100 ms, or at once after a kick or a direct call.
#include "controller/speech_controller.h"

#include <core/clock.h>
#include <core/termination_signals.h>
#include <sapi/voice.h>

#include <QScopeGuard>
#include <utility>

#include "controller/exit_status.h"

SpeechController::SpeechController(const SpeechControllerPorts& ports) : ports_(ports) {}

void SpeechController::stop() {
  ReplacingText = true;
  SpeechRequest = Request::Stop;
  tick();
  ReplacingText = false;
}

void SpeechController::speakInstead(const QString& text) {
  stop();
  speak(text);
}

void SpeechController::clearLineQueue() {
  PendingText.clear();
  clear();
  SpeakingClipboardText = false;
}

void SpeechController::render(const QString& text, const RenderTarget& target, const RenderOptions& options) {
  if (state() != State::Idle) return;
  render_.prepare(target, options);
  PendingText = text;
  SpeechRequest = Request::Render;
}

void SpeechController::abortRender() {
  if (state() != State::Rendering) return;
  // The request stands in place of any other until the render has ended; the render itself sees
  // the abort at once, also while it waits for its encoders.
  SpeechRequest = Request::AbortRender;
  render_.abort();
}

void SpeechController::timerElapsed() {
  // Only direct calls may nest in a tick; a timer that falls due inside a tick (while a render
  // step or an encoder wait dispatches messages) is left for the next interval.
  if (tickDepth_ > 0) return;
  tick();
}

void SpeechController::tick() {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(tickDepth_);

  ports_.shell.restoreTickInterval();

  if (ports_.listening.recordingPlaybackFinished()) ports_.listening.RecordingPlaybackEnded();

  if ((state() != State::Idle || SpeechRequest != Request::None) && ports_.listening.dictationListening()) {
    ports_.listening.PauseRecognition();
  } else if (state() == State::Idle && SpeechRequest == Request::None && ports_.listening.dictationPaused()) {
    ports_.listening.ResumeDictation();
  }

  if (ports_.script.playSoundActive() && ports_.engines.mainVoiceDone()) ports_.script.EndPlaySound();

  if (ports_.script.playOverSoundActive()) {
    if (ports_.engines.playOverVoiceDone() || (state() == State::Idle && SpeechRequest == Request::None)) {
      ports_.script.StopPlayOver();
    }
  }

  if (takeRequestAlone()) return;

  if (WaitPending == 1) {
    if (core::clock().now() < WaitUntil) return;
    WaitPending = 0;
  }

  if (SpeechRequest == Request::Speak) takeSpeakRequest();

  if (SpeechRequest == Request::NextLine) {
    SpeechRequest = Request::None;
    if (state() == State::Idle) {
      speakOrExecuteCurrentLine();
      return;
    }
  } else if (SpeechRequest == Request::Listen) {
    takeListenRequest();
  }

  if (state() == State::Listening) watchKeywordWait();

  if (state() == State::Speaking && pollLineDone()) return;

  if (SpeechRequest == Request::Render) {
    SpeechRequest = Request::None;
    if (state() == State::Idle) {
      if (PendingText.isEmpty()) return render_.cannotStart();
      if (render_.setUp(std::exchange(PendingText, QString()), OutputFileType)) setState(State::Rendering);
    }
  }

  if (state() == State::Rendering) {
    stepRender();
    return;
  }

  if (ports_.companions.clipboardReaderOn()) readClipboard();
  if (state() == State::Idle || state() == State::Listening) ports_.companions.idleCharacterTick();
}

// Close, stop, pause and resume are taken alone, also while a WAIT line is in force.
bool SpeechController::takeRequestAlone() {
  switch (SpeechRequest) {
    case Request::Close:
      SpeechRequest = Request::None;
      // Kept open (the user kept the edited text): the reading goes on after the CLOSE line, or ends
      // as at the last line.
      if (!ports_.shell.closeMainWindow() && state() == State::Idle && CurrentLine > 0) {
        setState(State::Speaking);
        ports_.shell.kick();
      }
      return true;

    case Request::Stop:
      if (state() == State::Paused || state() == State::PausedListening) {
        // Resume first, so that neither engine stays paused after the purge.
        SpeechRequest = Request::Resume;
        tick();
      }
      SpeechRequest = Request::None;
      script_.ClearReturnLines();
      ports_.status.ShowReadyState();
      clearLineQueue();
      startOfStream_.clear();  // a stopped stream's late words select nothing
      WaitPending = 0;
      if (ports_.script.playSoundActive()) ports_.script.EndPlaySound();
      if (ports_.script.playOverSoundActive()) ports_.script.StopPlayOver();
      if (state() == State::Speaking) PurgeSpeech();
      if (state() == State::Listening) ports_.listening.PauseRecognition();
      setState(State::Idle);
      // A hidden run has nothing left to do once speech stops, a script's STOP included; a stop
      // that makes way for other speech ends it only when that speech ends.
      if (ports_.shell.hiddenRun() && !ReplacingText) ports_.shell.closeMainWindow();
      return true;

    case Request::Pause:
      SpeechRequest = Request::None;
      if (state() == State::Speaking) {
        ports_.engines.pauseEngines();
        ports_.status.ShowPausedState();
        setState(State::Paused);
      } else if (state() == State::Listening) {
        ports_.listening.PauseKeywordContext();
        ports_.status.ShowPausedState();
        setState(State::PausedListening);
      }
      // The highlighted word already shows the place; the caret would clear it.
      if (!keepsTrackedWord()) ports_.editor.placeCaretAtLine(CurrentLine, true);
      return true;

    case Request::Resume:
      SpeechRequest = Request::None;
      if (state() == State::Paused) {
        ports_.engines.resumeEngines();
        ports_.status.ShowSpeakingState();
        setState(State::Speaking);
      } else if (state() == State::PausedListening) {
        ports_.listening.ResumeKeywordContext();
        ports_.status.ShowRecognizingState();
        setState(State::Listening);
      }
      return true;

    default:
      return false;
  }
}

void SpeechController::takeSpeakRequest() {
  SpeechRequest = Request::None;
  if (state() != State::Idle) return;
  SpeakingClipboardText = PendingFromClipboard && PendingText == LastClipboardText;
  PendingFromClipboard = false;
  split(PendingText);
  PendingText.clear();
  startOfStream_.clear();
  if (LineCount <= 0) return;
  CurrentLine = StartLine;
  StartLine = 0;
  ports_.status.ShowSpeakingState();
  ResetProsody();
  SpeechRequest = Request::NextLine;
  ports_.shell.kick();
}

void SpeechController::speakOrExecuteCurrentLine() {
  const QString entry = CurrentLine >= 0 && CurrentLine < LineCount ? Lines[CurrentLine] : QString();
  if (LineQueue::isScriptLine(entry)) {
    script_.ExecuteKeywordLine(entry);
  } else {
    applyLineTags();
    long stream = 0;
    if (StartColumn > 0) {
      stream = PlayTTS(entry.mid(LineQueue::startOutsideTag(entry, StartColumn)));
      StartColumn = carriedStartColumn(entry);
    } else {
      stream = PlayTTS(entry);
    }
    if (stream > 0) {
      startOfStream_[stream] = LineStarts[CurrentLine];
      linesHanded_ += 1;
    }
  }
  CurrentLine += 1;
  if (SpeechRequest == Request::None) setState(State::Speaking);
  ports_.shell.kick();
}

// Speaking from a caret beyond the first 1024 characters of a long line: the column is counted in
// the editor's line, which the queue cut into several entries, so what is left of it applies to
// the entry that continues that line.
int32_t SpeechController::carriedStartColumn(const QString& entry) const {
  const int32_t length = static_cast<int32_t>(entry.size());
  const int32_t next = CurrentLine + 1;
  if (StartColumn <= length || next >= LineCount) return 0;
  if (LineStarts[next] != LineStarts[CurrentLine] + length) return 0;  // the next entry is a new line
  return StartColumn - length;
}

// A render's end makes the controller idle, and a command-line run then ends.
void SpeechController::stepRender() {
  if (renderStepping_) return;
  const QScopeGuard stepped([this] { renderStepping_ = false; });
  renderStepping_ = true;
  // A signal that cut the line just rendered (the render's voice gives its line up at once) aborts
  // the render before any further step, as one that came between two lines does.
  core::TerminationSignals::deliverPending();
  if (render_.step() == RenderJob::Step::Continue) return;
  setState(State::Idle);
  SpeechRequest = Request::None;
  ports_.status.ShowReadyState();
  clearLineQueue();
  render_.reportEnd();
  if (render_.target().kind == RenderKind::CommandLine) {
    ports_.shell.closeMainWindow();
    return;
  }
  ports_.shell.kick();
}

void SpeechController::speakIntoOutput(const QString& text, const QStringList& upcoming) {
  speakToFile(text, expectedLines(upcoming));
}

void SpeechController::speakLineIntoOutput(const QString& entry, const QStringList& upcoming) {
  applyLineTags();
  // Before the line's own speaking, which may change the persistence the lines after it start with.
  speakToFile(entry, expectedLines(upcoming));
}

void SpeechController::takeListenRequest() {
  SpeechRequest = Request::None;
  if (state() != State::Idle) return;
  RecognizedText.clear();
  RecognitionCountdown = RecognitionTimeout == kWaitForEver ? kWaitForEver : RecognitionTimeout * 10;
  if (ports_.listening.LoadKeywordGrammar(RecognitionKeywords) == 1) {
    setState(State::Listening);
    ports_.status.ShowRecognizingState();
    return;
  }
  // Nothing can be heard (no audio input, a word the recognizer does not know): the line acts as
  // a timeout rather than a wait for ever. A time limit still runs out; without one the script
  // goes on at once. The status line keeps the reason the listening port gave.
  if (RecognitionCountdown == kWaitForEver) {
    RecognitionTimedOut = true;
    setState(State::Speaking);
  } else {
    setState(State::Listening);
  }
}

void SpeechController::watchKeywordWait() {
  if (RecognitionCountdown > 0) RecognitionCountdown -= 1;
  if (!RecognizedText.isEmpty() || RecognitionCountdown == 0) {
    ports_.listening.PauseRecognition();
    ports_.status.ShowSpeakingState();
    setState(State::Speaking);
  }
  if (RecognitionCountdown == 0) RecognitionTimedOut = true;
}

// True when the tick must end here (the next line is due, or a hidden run has ended).
bool SpeechController::pollLineDone() {
  if (ports_.engines.engineRunningState() != sapi::SRSEDone) return false;
  // The line's end event may still wait in the queue: a line the engine failed on is told while
  // CurrentLine still names it, before the next line is handed over or a hidden run ends.
  reportFailedLine();
  if (CurrentLine < LineCount && CurrentLine != StopLine) {
    SpeechRequest = Request::NextLine;
    setState(State::Idle);
    ports_.shell.kick();
    return true;
  }
  if (CaretFollows) ports_.editor.placeCaretAtLine(CurrentLine + CaretLineOffset - 1, true);
  script_.ClearReturnLines();
  ports_.status.ShowReadyState();
  clearLineQueue();
  setState(State::Idle);
  if (ports_.shell.hiddenRun()) {
    if (linesHanded_ > 0 && linesFailed_ == linesHanded_) ports_.shell.reportExitStatus(kExitRenderFailed);
    ports_.shell.closeMainWindow();
    return true;
  }
  return false;
}

void SpeechController::readClipboard() {
  ClipboardTickCount += 1;
  if (ClipboardTickCount < 10) return;
  ClipboardTickCount = 0;
  const QString text = ports_.companions.GetClipboardText();
  if (text == LastClipboardText) return;
  if (state() == State::Speaking) {
    stop();
  }
  if (state() != State::Idle) return;  // paused or listening: read again later
  LastClipboardText = text;
  if (text.isEmpty()) return;
  PendingText = text;
  PendingFromClipboard = true;
  StopLine = kToTheEnd;
  CaretFollows = false;
  HighlightWords = false;
  SpeechRequest = Request::Speak;
}
