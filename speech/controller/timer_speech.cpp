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

  if (Speech->PlayingRecorded == 1 && RecorderStopped()) {
    Speech->PlayingRecorded = 0;
    RecordingPlaybackEnded();
  }

  if ((Speech->state() != State::Idle || Speech->SpeechRequest != Request::None) &&
      Speech->DictationMode == 1 && Speech->RecognitionState == 1) {
    PauseRecognition();
  } else if (Speech->state() == State::Idle && Speech->SpeechRequest == Request::None &&
             Speech->DictationMode == 1 && Speech->RecognitionState == 2) {
    ResumeDictation();
  }

  if (Speech->PlayActive == 1 && voiceIsDone(Voice)) EndPlaySound();

  if (Speech->PlayOverActive == 1) {
    if (voiceIsDone(PlayOverVoice) ||
        (Speech->state() == State::Idle && Speech->SpeechRequest == Request::None)) {
      StopPlayOver();
    }
  }

  if (takeRequestAlone()) return;

  if (Speech->WaitPending == 1) {
    if (core::clock().now() < Speech->WaitUntil) return;
    Speech->WaitPending = 0;
  }

  if (Speech->SpeechRequest == Request::Speak) takeSpeakRequest();

  if (Speech->SpeechRequest == Request::NextLine) {
    Speech->SpeechRequest = Request::None;
    if (Speech->state() == State::Idle) {
      speakOrExecuteCurrentLine();
      return;
    }
  } else if (Speech->SpeechRequest == Request::Listen) {
    takeListenRequest();
  }

  if (Speech->state() == State::Listening) watchKeywordWait();

  if (Speech->state() == State::Speaking && pollLineDone()) return;

  if (Speech->SpeechRequest == Request::Render) {
    Speech->SpeechRequest = Request::None;
    if (Speech->state() == State::Idle) {
      if (Speech->PendingText.isEmpty()) return renderCannotStart();
      SetUpRender();
    }
  }

  if (Speech->state() == State::Rendering) {
    RenderStep();
    return;
  }

  if (CheckGetClipboard->value() == 1) readClipboard();
  if (Speech->CharacterEnabled == 1 &&
      (Speech->state() == State::Idle || Speech->state() == State::Listening))
    animateIdleCharacter();
}

// Close, stop, pause and resume are taken alone, also while a WAIT line is in force.
bool Form1::takeRequestAlone() {
  switch (Speech->SpeechRequest) {
    case Request::Close:
      Speech->SpeechRequest = Request::None;
      closeMainWindow();
      return true;

    case Request::Stop:
      if (Speech->state() == State::Paused || Speech->state() == State::PausedListening) {
        // Resume first, so that neither engine stays paused after the purge.
        Speech->SpeechRequest = Request::Resume;
        TimerSpeech_Timer();
      }
      Speech->SpeechRequest = Request::None;
      ClearReturnLines();
      ShowReadyState();
      ClearLineQueue();
      Speech->WaitPending = 0;
      if (Speech->PlayActive == 1) EndPlaySound();
      if (Speech->PlayOverActive == 1) StopPlayOver();
      if (Speech->state() == State::Speaking) PurgeSpeech();
      if (Speech->state() == State::Listening) PauseRecognition();
      Speech->setState(State::Idle);
      return true;

    case Request::Pause:
      Speech->SpeechRequest = Request::None;
      if (Speech->state() == State::Speaking) {
        if (SpeechEngine == kEngineSapi4) {
          if (DSS) DSS->pause();
          Speech->Sapi4Paused = true;
        } else {
          if (Voice) Voice->Pause();
          if (PlayOverVoice) PlayOverVoice->Pause();
        }
        ShowPausedState();
        Speech->setState(State::Paused);
      } else if (Speech->state() == State::Listening) {
        PauseKeywordContext();
        ShowPausedState();
        Speech->setState(State::PausedListening);
      }
      placeCaretAtLine(Speech->CurrentLine);
      return true;

    case Request::Resume:
      Speech->SpeechRequest = Request::None;
      if (Speech->state() == State::Paused) {
        if (SpeechEngine == kEngineSapi4) {
          if (DSS) DSS->resume();
          Speech->Sapi4Paused = false;
        } else {
          if (Voice) Voice->Resume();
          if (PlayOverVoice) PlayOverVoice->Resume();
        }
        ShowSpeakingState();
        Speech->setState(State::Speaking);
      } else if (Speech->state() == State::PausedListening) {
        ResumeKeywordContext();
        ShowRecognizingState();
        Speech->setState(State::Listening);
      }
      return true;

    default:
      return false;
  }
}

void Form1::takeSpeakRequest() {
  Speech->SpeechRequest = Request::None;
  if (Speech->state() != State::Idle) return;
  Speech->SpeakingClipboardText =
      Speech->PendingFromClipboard && Speech->PendingText == Speech->LastClipboardText;
  Speech->PendingFromClipboard = false;
  SplitIntoLines(Speech->PendingText);
  Speech->PendingText.clear();
  if (Speech->LineCount <= 0) return;
  Speech->CurrentLine = Speech->StartLine;
  Speech->StartLine = 0;
  ShowSpeakingState();
  ResetProsody();
  Speech->SpeechRequest = Request::NextLine;
  kick();
}

void Form1::speakOrExecuteCurrentLine() {
  const QString entry = Speech->CurrentLine >= 0 && Speech->CurrentLine < Speech->LineCount
                            ? Speech->Lines[Speech->CurrentLine]
                            : QString();
  if (LineQueue::isScriptLine(entry)) {
    ExecuteKeywordLine(entry);
  } else {
    Speech->PersistTags = Speech->TagsForCurrentLineOnly == 0 ? 1 : 0;
    if (Speech->StartColumn > 0) {
      PlayTTS(entry.mid(Speech->StartColumn));
      Speech->StartColumn = carriedStartColumn(entry);
    } else {
      PlayTTS(entry);
    }
  }
  Speech->CurrentLine += 1;
  if (Speech->SpeechRequest == Request::None) Speech->setState(State::Speaking);
  kick();
}

// Speaking from a caret beyond the first 1024 characters of a long line: the column is counted in
// the editor's line, which the queue cut into several entries, so what is left of it applies to
// the entry that continues that line.
int32_t Form1::carriedStartColumn(const QString& entry) const {
  const int32_t length = static_cast<int32_t>(entry.size());
  const int32_t next = Speech->CurrentLine + 1;
  if (Speech->StartColumn <= length || next >= Speech->LineCount) return 0;
  if (Speech->LineStarts[next] != Speech->LineStarts[Speech->CurrentLine] + length)
    return 0;  // the next entry is a new line
  return Speech->StartColumn - length;
}

void Form1::takeListenRequest() {
  Speech->SpeechRequest = Request::None;
  if (Speech->state() != State::Idle) return;
  Speech->RecognizedText.clear();
  Speech->RecognitionCountdown = Speech->RecognitionTimeout == -1 ? -1 : Speech->RecognitionTimeout * 10;
  if (LoadKeywordGrammar(Speech->RecognitionKeywords) == 1) {
    Speech->setState(State::Listening);
    ShowRecognizingState();
  }
}

void Form1::watchKeywordWait() {
  if (Speech->RecognitionCountdown > 0) Speech->RecognitionCountdown -= 1;
  if (!Speech->RecognizedText.isEmpty() || Speech->RecognitionCountdown == 0) {
    PauseRecognition();
    ShowSpeakingState();
    Speech->setState(State::Speaking);
  }
  if (Speech->RecognitionCountdown == 0) Speech->RecognitionTimedOut = true;
}

// True when the tick must end here (the next line is due, or a hidden run has ended).
bool Form1::pollLineDone() {
  if (engineRunningState() != sapi::SRSEDone) return false;
  if (Speech->CurrentLine < Speech->LineCount && Speech->CurrentLine != Speech->StopLine) {
    Speech->SpeechRequest = Request::NextLine;
    Speech->setState(State::Idle);
    kick();
    return true;
  }
  if (Speech->CaretFollows) placeCaretAtLine(Speech->CurrentLine + Speech->CaretLineOffset - 1);
  ClearReturnLines();
  ShowReadyState();
  ClearLineQueue();
  Speech->setState(State::Idle);
  if (HiddenMode) {
    closeMainWindow();
    return true;
  }
  return false;
}

long Form1::engineRunningState() const {
  if (SpeechEngine == kEngineSapi4) {
    if (sapi4Speaking()) return sapi::SRSEIsSpeaking;
    return Speech->Sapi4Paused ? kSapi4PausedRunningState : sapi::SRSEDone;
  }
  return Voice ? Voice->Status().RunningState : sapi::SRSEDone;
}

void Form1::readClipboard() {
  Speech->ClipboardTickCount += 1;
  if (Speech->ClipboardTickCount < 10) return;
  Speech->ClipboardTickCount = 0;
  const QString text = GetClipboardText();
  if (text == Speech->LastClipboardText) return;
  if (Speech->state() == State::Speaking) {
    Speech->SpeechRequest = Request::Stop;
    TimerSpeech_Timer();
  }
  if (Speech->state() != State::Idle) return;  // paused or listening: read again later
  Speech->LastClipboardText = text;
  if (text.isEmpty()) return;
  Speech->PendingText = text;
  Speech->PendingFromClipboard = true;
  Speech->StopLine = -1;
  Speech->CaretFollows = false;
  Speech->HighlightWords = false;
  Speech->SpeechRequest = Request::Speak;
}

void Form1::animateIdleCharacter() {
  const bool female = selectedVoiceIsFemale();
  for (TalkingCharacter::Picture picture : TalkingCharacter::IdleTick(
           Speech->CharacterPose, Speech->BlinkCount, Speech->BlinkWait, female, core::random())) {
    PaintCharacterFace(
        female, picture == TalkingCharacter::Picture::Blink ? CharacterFace::Blink : CharacterFace::Rest);
  }
}

// Step 4's clean-up: the script's PLAY sound has ended or speaking was stopped.
void Form1::EndPlaySound() {
  Speech->PlayActive = 0;
  if (PlayFileStream) {
    PlayFileStream->Close();
    PlayFileStream.reset();
  }
  if (!Speech->PlayTempWav.isEmpty()) QFile::remove(Speech->PlayTempWav);
}
