// What the speech controller needs of the rest of the program, as small interfaces that the main
// window implements (tests implement them with fakes). All called on the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The engine in use (the main voice or the older engine control) and the voice for sounds over it.
class SpeechEnginesPort {
 public:
  virtual ~SpeechEnginesPort() = default;
  // Speaks one text asynchronously; a blank text is not spoken.
  virtual void PlayTTS(const QString& text) = 0;
  virtual void PurgeSpeech() = 0;
  virtual void ResetProsody() = 0;
  virtual void pauseEngines() = 0;
  virtual void resumeEngines() = 0;
  // The engine's running state, as the speech API's SRSE values.
  virtual long engineRunningState() const = 0;
  virtual bool mainVoiceDone() const = 0;
  virtual bool playOverVoiceDone() const = 0;
};

class EditorViewPort {
 public:
  virtual ~EditorViewPort() = default;
  // The caret to the start of editor line `line`, scrolled into view when asked.
  virtual void placeCaretAtLine(int32_t line, bool scroll) = 0;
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

// Keyword waits and dictation.
class ListeningPort {
 public:
  virtual ~ListeningPort() = default;
  // 1 when listening for `keywords` started.
  virtual int32_t LoadKeywordGrammar(QStringList& keywords) = 0;
  virtual void PauseRecognition() = 0;
  virtual void ResumeDictation() = 0;
  virtual void PauseKeywordContext() = 0;
  virtual void ResumeKeywordContext() = 0;
};

enum class CharacterFace { Rest, Blink };

// The clipboard reader, the talking character and the recording panel's playback.
class CompanionsPort {
 public:
  virtual ~CompanionsPort() = default;
  virtual bool clipboardReaderOn() const = 0;
  // The clipboard's text, "" when it holds none.
  virtual QString GetClipboardText() = 0;
  virtual bool selectedVoiceIsFemale() const = 0;
  virtual void PaintCharacterFace(bool female, CharacterFace face) = 0;
  // True when the recorder has stopped playing; the panel is refreshed after it.
  virtual bool RecorderStopped() = 0;
  virtual void RecordingPlaybackEnded() = 0;
};

// The script's lines and sounds.
class ScriptPort {
 public:
  virtual ~ScriptPort() = default;
  // Executes one "#" line of the queue (CurrentLine is that line's index).
  virtual void ExecuteKeywordLine(const QString& line) = 0;
  virtual void ClearReturnLines() = 0;
  virtual void StopPlayOver() = 0;
  virtual void EndPlaySound() = 0;
};

class RenderPort {
 public:
  virtual ~RenderPort() = default;
  // Sets up a render of PendingText; State::Rendering when it started.
  virtual void SetUpRender() = 0;
  virtual void RenderStep() = 0;
  virtual void renderCannotStart() = 0;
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
  virtual void closeMainWindow() = 0;
};

struct SpeechControllerPorts {
  SpeechEnginesPort& engines;
  EditorViewPort& editor;
  StatusViewPort& status;
  ListeningPort& listening;
  CompanionsPort& companions;
  ScriptPort& script;
  RenderPort& render;
  ShellPort& shell;
};
