// What the speech controller needs of the rest of the program, as small interfaces that the main
// window and the objects it owns implement (tests implement them with fakes). All called on the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "controller/audio_output_files.h"
#include "controller/render_options.h"
#include "controller/script_interpreter.h"
#include "controller/speech_states.h"

namespace sapi {
class SpVoice;
struct ExpectedSpeak;
}  // namespace sapi
namespace sapi4 {
class EngineControl;
}

// The engine that takes the speak calls: the older engine control while it is the engine in use
// (even while the control is missing), otherwise the main voice, when there is one.
enum class SpeakingEngine { None, MainVoice, OlderEngine };

// The engine in use (the main voice or the older engine control) and the voice for sounds over it.
struct FailedStream {
  QString voice;               // the Name of the voice the engine could not set; empty when none
  bool engineFailed = false;   // the engine broke down on the stream's text
  bool engineMissing = false;  // ... for a reason told already: its worker program is missing, or no
                               // thread could be had for it
};

class SpeechEnginesPort {
 public:
  virtual ~SpeechEnginesPort() = default;
  virtual SpeakingEngine speakingEngine() const = 0;
  // Hands prepared text to the main voice with `flags` (the speech API's SVSF flags); answers its
  // stream number, or 0 when there is no main voice.
  virtual long speakOnMainVoice(const QString& text, long flags) = 0;
  // As speakOnMainVoice, and waits for the stream's end while the window's events go on (a render's
  // line: its Abort is taken meanwhile). Once `giveUp()` answers true the stream is cut off, at once
  // whatever the engine's worker does, and the wait ends with it.
  virtual long speakOnMainVoiceAndWait(const QString& text, long flags,
                                       const std::function<bool()>& giveUp) = 0;
  // The prepared texts and flags the main voice will likely be given by the calls after its next
  // one (sapi::SpVoice::expectSpeaks): its engine may start on the first text it will be handed
  // while that call's sound is being written.
  virtual void expectOnMainVoice(const std::vector<sapi::ExpectedSpeak>& calls) = 0;
  // Hands prepared text to the older engine, which takes no tags or flags and speaks without
  // waiting, after cutting off what it still speaks.
  virtual void speakOnOlderEngine(const QString& text) = 0;
  // Cuts off what the engine in use is speaking.
  virtual void PurgeSpeech() = 0;
  // With the quoted-text voice on, surrounds each quoted passage of `text` with that voice's
  // tags; true when it wrapped any.
  virtual bool WrapQuotedText(QString& text) = 0;
  // The pitch slider's value.
  virtual int32_t sliderPitch() const = 0;
  virtual void pauseEngines() = 0;
  virtual void resumeEngines() = 0;
  // The engine's running state, as the speech API's SRSE values.
  virtual long engineRunningState() const = 0;
  virtual bool mainVoiceDone() const = 0;
  virtual bool playOverVoiceDone() const = 0;
  // The main voice's last stream that could not be spoken since the last call. A voice the engine
  // cannot set is told to the user here, once, and so is a missing engine program; a failure of the
  // engine itself is left to the caller, who knows the line.
  virtual FailedStream takeFailedStream() = 0;
};

class EditorViewPort {
 public:
  virtual ~EditorViewPort() = default;
  // The caret to the start of editor line `line`, scrolled into view when asked.
  virtual void placeCaretAtLine(int32_t line, bool scroll) = 0;
  // Selects `length` characters from `start` (counted from 1) and scrolls them into view.
  virtual void selectWord(int32_t start, int32_t length) = 0;
  virtual QString editorText() const = 0;
  // The caret's line, counted from 0, and the number of lines.
  virtual int32_t caretLine() const = 0;
  virtual int32_t editorLineCount() const = 0;
  // True while the user wants the caret to follow speech (the Tracking check box).
  virtual bool caretTracking() const = 0;
};

class StatusViewPort {
 public:
  virtual ~StatusViewPort() = default;
  virtual void ShowReadyState() = 0;
  virtual void ShowSavingState() = 0;
  virtual void ShowPausedState() = 0;
  virtual void ShowSpeakingState() = 0;
  virtual void ShowRecognizingState() = 0;
};

// Keyword waits, dictation and the recording panel's playback.
class ListeningPort {
 public:
  virtual ~ListeningPort() = default;
  // 1 when listening for `keywords` started; otherwise the user has been told why not.
  virtual int32_t LoadKeywordGrammar(QStringList& keywords) = 0;
  virtual void PauseRecognition() = 0;
  virtual void ResumeDictation() = 0;
  // Dictation is listening, or paused by PauseRecognition.
  virtual bool dictationListening() const = 0;
  virtual bool dictationPaused() const = 0;
  virtual void PauseKeywordContext() = 0;
  virtual void ResumeKeywordContext() = 0;
  // True when the recording panel's playback has come to its end; the panel then takes it as
  // ended and is refreshed.
  virtual bool recordingPlaybackFinished() = 0;
  virtual void RecordingPlaybackEnded() = 0;
};

// The clipboard reader and the talking character.
class CompanionsPort {
 public:
  virtual ~CompanionsPort() = default;
  virtual bool clipboardReaderOn() const = 0;
  // The clipboard's text, "" when it holds none.
  virtual QString GetClipboardText() = 0;
  // The controller is idle or listening: a shown character goes back to rest and blinks now and
  // then.
  virtual void idleCharacterTick() = 0;
};

// The script's keyword actions and sounds.
class ScriptPort : public ScriptActions {
 public:
  // The PLAY sound plays on the main voice, which holds the next line until it is done.
  virtual bool playSoundActive() const = 0;
  virtual void EndPlaySound() = 0;
  // The PLAYOVER sound plays under speech on a voice of its own.
  virtual bool playOverSoundActive() const = 0;
  virtual void StopPlayOver() = 0;
};

// The voices a render writes its files with, and their volume, speed and pitch.
class RenderVoicesPort {
 public:
  virtual ~RenderVoicesPort() = default;
  // The main voice; nullptr when there is none, and then no render starts.
  virtual sapi::SpVoice* renderVoice() = 0;
  // True while the older engine is the engine in use; its control may still be missing.
  virtual bool usesSapi4() const = 0;
  virtual sapi4::EngineControl* sapi4Engine() = 0;
  // Gives the main voice the sound device chosen in the output box again.
  virtual void restoreAudioOutput() = 0;
  virtual void setRenderVolume(int32_t volume) = 0;
  virtual void setRenderSpeed(int32_t speed) = 0;
  virtual void setRenderPitch(int32_t pitch) = 0;
  virtual VoiceProsody knobProsody() = 0;
  virtual VoiceProsody selectedVoiceProsody() = 0;
  virtual int32_t sapi4VolumeMax() = 0;
};

// What the user sees of a render: the save dialog, the progress window and the shutdown countdown.
class RenderViewPort {
 public:
  virtual ~RenderViewPort() = default;
  // Asks for the output file; `type` is the dialog's type choice before and after. False when
  // the user cancelled.
  virtual bool AskRenderOutputFile(QString& path, AudioFileType& type) = 0;
  virtual void ShowRenderProgress() = 0;
  virtual void UpdateRenderProgress(const QString& message1, const QString& message2, bool grayed,
                                    uint8_t percent) = 0;
  // Hides the progress window; a render that was not aborted then starts the shutdown countdown
  // when the user asked for it.
  virtual void RenderEnded(bool aborted) = 0;
};

// The speech timer and the program around the controller.
class ShellPort {
 public:
  virtual ~ShellPort() = default;
  // The next tick follows at once.
  virtual void kick() = 0;
  // The next tick follows at the regular interval.
  virtual void restoreTickInterval() = 0;
  virtual bool hiddenRun() const = 0;
  // Somebody sees the window: the run is not hidden and has a display.
  virtual bool windowSeen() const = 0;
  // False when the window stays open: the user kept edited text.
  virtual bool closeMainWindow() = 0;
  // The run did not do what was asked: the program ends with `status` (exit_status.h) unless a
  // worse one was reported. Say why with forms::msgBox, which a run without a visible window also
  // writes to stderr.
  virtual void reportExitStatus(int status) = 0;
};

struct SpeechControllerPorts {
  SpeechEnginesPort& engines;
  EditorViewPort& editor;
  StatusViewPort& status;
  ListeningPort& listening;
  CompanionsPort& companions;
  ScriptPort& script;
  RenderVoicesPort& renderVoices;
  RenderViewPort& renderView;
  ShellPort& shell;
};
