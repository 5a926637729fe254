// The speech controller tick: the only code that starts, advances, pauses, resumes and stops
// speech, renders and keyword waits, and the only writer of speechState(). Commands post a request
// and let the tick act; the tick runs every 100 ms, or at once after a kick or a direct call.
#include <core/clock.h>
#include <core/random.h>
#include <core/rounding.h>

#include <QFile>

#include "controller/talking_character.h"
#include "shell/form1.h"

namespace {

bool voiceIsDone(const std::unique_ptr<sapi::SpVoice>& voice) {
  return !voice || voice->Status().RunningState == sapi::SRSEDone;
}

// A running state for the older engine while paused: neither done nor speaking.
constexpr long kSapi4PausedRunningState = 3;

}  // namespace

void Form1::onTimerSpeechElapsed() {
  // Only direct calls may nest in a tick; a timer that falls due inside a tick (while a render
  // step or an encoder wait dispatches messages) is left for the next interval.
  if (tickDepth_ > 0) return;
  TimerSpeech_Timer();
}

void Form1::TimerSpeech_Timer() {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(tickDepth_);

  if (TimerSpeech->interval() != kTickIntervalMs) TimerSpeech->setInterval(kTickIntervalMs);

  if (PlayingRecorded == 1 && RecorderStopped()) {
    PlayingRecorded = 0;
    RecordingPlaybackEnded();
  }

  if ((speechState() != State::Idle || SpeechRequest != Request::None) && DictationMode == 1 &&
      RecognitionState == 1) {
    PauseRecognition();
  } else if (speechState() == State::Idle && SpeechRequest == Request::None && DictationMode == 1 &&
             RecognitionState == 2) {
    ResumeDictation();
  }

  if (PlayActive == 1 && voiceIsDone(Voice)) EndPlaySound();

  if (PlayOverActive == 1) {
    if (voiceIsDone(PlayOverVoice) || (speechState() == State::Idle && SpeechRequest == Request::None)) {
      StopPlayOver();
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
    if (speechState() == State::Idle) {
      speakOrExecuteCurrentLine();
      return;
    }
  } else if (SpeechRequest == Request::Listen) {
    takeListenRequest();
  }

  if (speechState() == State::Listening) watchKeywordWait();

  if (speechState() == State::Speaking && pollLineDone()) return;

  if (SpeechRequest == Request::Render) {
    SpeechRequest = Request::None;
    if (speechState() == State::Idle) {
      if (PendingText.isEmpty()) return renderCannotStart();
      SetUpRender();
    }
  }

  if (speechState() == State::Rendering) {
    RenderStep();
    return;
  }

  if (CheckGetClipboard->value() == 1) readClipboard();
  if (CharacterEnabled == 1 && (speechState() == State::Idle || speechState() == State::Listening))
    animateIdleCharacter();
}

// Close, stop, pause and resume are taken alone, also while a WAIT line is in force.
bool Form1::takeRequestAlone() {
  switch (SpeechRequest) {
    case Request::Close:
      SpeechRequest = Request::None;
      closeMainWindow();
      return true;

    case Request::Stop:
      if (speechState() == State::Paused || speechState() == State::PausedListening) {
        // Resume first, so that neither engine stays paused after the purge.
        SpeechRequest = Request::Resume;
        TimerSpeech_Timer();
      }
      SpeechRequest = Request::None;
      ClearReturnLines();
      ShowReadyState();
      ClearLineQueue();
      WaitPending = 0;
      if (PlayActive == 1) EndPlaySound();
      if (PlayOverActive == 1) StopPlayOver();
      if (speechState() == State::Speaking) PurgeSpeech();
      if (speechState() == State::Listening) PauseRecognition();
      setState(State::Idle);
      return true;

    case Request::Pause:
      SpeechRequest = Request::None;
      if (speechState() == State::Speaking) {
        if (SpeechEngine == kEngineSapi4) {
          if (DSS) DSS->pause();
          Sapi4Paused = true;
        } else {
          if (Voice) Voice->Pause();
          if (PlayOverVoice) PlayOverVoice->Pause();
        }
        ShowPausedState();
        setState(State::Paused);
      } else if (speechState() == State::Listening) {
        PauseKeywordContext();
        ShowPausedState();
        setState(State::PausedListening);
      }
      placeCaretAtLine(CurrentLine);
      return true;

    case Request::Resume:
      SpeechRequest = Request::None;
      if (speechState() == State::Paused) {
        if (SpeechEngine == kEngineSapi4) {
          if (DSS) DSS->resume();
          Sapi4Paused = false;
        } else {
          if (Voice) Voice->Resume();
          if (PlayOverVoice) PlayOverVoice->Resume();
        }
        ShowSpeakingState();
        setState(State::Speaking);
      } else if (speechState() == State::PausedListening) {
        ResumeKeywordContext();
        ShowRecognizingState();
        setState(State::Listening);
      }
      return true;

    default:
      return false;
  }
}

void Form1::takeSpeakRequest() {
  SpeechRequest = Request::None;
  if (speechState() != State::Idle) return;
  SpeakingClipboardText = PendingFromClipboard && PendingText == LastClipboardText;
  PendingFromClipboard = false;
  SplitIntoLines(PendingText);
  PendingText.clear();
  if (LineCount <= 0) return;
  CurrentLine = StartLine;
  StartLine = 0;
  ShowSpeakingState();
  ResetProsody();
  SpeechRequest = Request::NextLine;
  kick();
}

void Form1::speakOrExecuteCurrentLine() {
  const QString entry = CurrentLine >= 0 && CurrentLine < LineCount ? Lines[CurrentLine] : QString();
  if (isScriptLine(entry)) {
    ExecuteKeywordLine(entry);
  } else {
    PersistTags = TagsForCurrentLineOnly == 0 ? 1 : 0;
    if (StartColumn > 0) {
      PlayTTS(entry.mid(StartColumn));
      StartColumn = carriedStartColumn(entry);
    } else {
      PlayTTS(entry);
    }
  }
  CurrentLine += 1;
  if (SpeechRequest == Request::None) setState(State::Speaking);
  kick();
}

// Speaking from a caret beyond the first 1024 characters of a long line: the column is counted in
// the editor's line, which the queue cut into several entries, so what is left of it applies to
// the entry that continues that line.
int32_t Form1::carriedStartColumn(const QString& entry) const {
  const int32_t length = static_cast<int32_t>(entry.size());
  const int32_t next = CurrentLine + 1;
  if (StartColumn <= length || next >= LineCount) return 0;
  if (LineStarts[next] != LineStarts[CurrentLine] + length) return 0;  // the next entry is a new line
  return StartColumn - length;
}

void Form1::takeListenRequest() {
  SpeechRequest = Request::None;
  if (speechState() != State::Idle) return;
  RecognizedText.clear();
  RecognitionCountdown = RecognitionTimeout == -1 ? -1 : RecognitionTimeout * 10;
  if (LoadKeywordGrammar(RecognitionKeywords) == 1) {
    setState(State::Listening);
    ShowRecognizingState();
  }
}

void Form1::watchKeywordWait() {
  if (RecognitionCountdown > 0) RecognitionCountdown -= 1;
  if (!RecognizedText.isEmpty() || RecognitionCountdown == 0) {
    PauseRecognition();
    ShowSpeakingState();
    setState(State::Speaking);
  }
  if (RecognitionCountdown == 0) RecognitionTimedOut = true;
}

// True when the tick must end here (the next line is due, or a hidden run has ended).
bool Form1::pollLineDone() {
  if (engineRunningState() != sapi::SRSEDone) return false;
  if (CurrentLine < LineCount && CurrentLine != StopLine) {
    SpeechRequest = Request::NextLine;
    setState(State::Idle);
    kick();
    return true;
  }
  if (CaretFollows) placeCaretAtLine(CurrentLine + CaretLineOffset - 1);
  ClearReturnLines();
  ShowReadyState();
  ClearLineQueue();
  setState(State::Idle);
  if (HiddenMode) {
    closeMainWindow();
    return true;
  }
  return false;
}

long Form1::engineRunningState() const {
  if (SpeechEngine == kEngineSapi4) {
    if (sapi4Speaking()) return sapi::SRSEIsSpeaking;
    return Sapi4Paused ? kSapi4PausedRunningState : sapi::SRSEDone;
  }
  return Voice ? Voice->Status().RunningState : sapi::SRSEDone;
}

void Form1::readClipboard() {
  ClipboardTickCount += 1;
  if (ClipboardTickCount < 10) return;
  ClipboardTickCount = 0;
  const QString text = GetClipboardText();
  if (text == LastClipboardText) return;
  if (speechState() == State::Speaking) {
    SpeechRequest = Request::Stop;
    TimerSpeech_Timer();
  }
  if (speechState() != State::Idle) return;  // paused or listening: read again later
  LastClipboardText = text;
  if (text.isEmpty()) return;
  PendingText = text;
  PendingFromClipboard = true;
  StopLine = -1;
  CaretFollows = false;
  HighlightWords = false;
  SpeechRequest = Request::Speak;
}

void Form1::animateIdleCharacter() {
  const bool female = selectedVoiceIsFemale();
  for (TalkingCharacter::Picture picture :
       TalkingCharacter::IdleTick(CharacterPose, BlinkCount, BlinkWait, female, core::random())) {
    PaintCharacterFace(
        female, picture == TalkingCharacter::Picture::Blink ? CharacterFace::Blink : CharacterFace::Rest);
  }
}

// Step 4's clean-up: the script's PLAY sound has ended or speaking was stopped.
void Form1::EndPlaySound() {
  PlayActive = 0;
  if (PlayFileStream) {
    PlayFileStream->Close();
    PlayFileStream.reset();
  }
  if (!PlayTempWav.isEmpty()) QFile::remove(PlayTempWav);
}
