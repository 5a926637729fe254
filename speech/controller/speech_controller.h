// The speech controller: the state every command and the tick meet through, its variables, and the
// tick that moves it, owned by the main window. It sees the rest of the program only through its
// ports (controller_ports.h). setState() is the only writer of the state. UI thread only.
#pragma once

#include <chrono>
#include <map>
#include <memory>

#include "controller/controller_ports.h"
#include "controller/controller_state.h"
#include "controller/render_job.h"
#include "controller/script_interpreter.h"

// How the editor follows a speak: the caret placed `caretLineOffset` lines after the last spoken
// line when speaking ends, and each spoken word selected.
struct EditorFollow {
  bool caret = false;
  int32_t caretLineOffset = 0;
  bool words = false;
};

class SpeechController : private SpeechControllerState, private ScriptFlow, private RenderSpeech {
 public:
  static constexpr int32_t kToTheEnd = -1;  // a stop line: speak to the end of the text

  explicit SpeechController(const SpeechControllerPorts& ports);

  State state() const { return state_; }
  // True while a state other than idle or a request not yet taken keeps the controller at work.
  bool busy() const { return state_ != State::Idle || SpeechRequest != Request::None; }

  // The queue entry being spoken or run; after it is handed to the engine, the entry after it.
  int32_t currentLine() const { return CurrentLine; }
  // The speak in progress asked for its spoken words to be selected in the editor.
  bool highlightWords() const { return HighlightWords; }
  bool speakingClipboardText() const { return SpeakingClipboardText; }
  bool recognitionTimedOut() const override { return RecognitionTimedOut; }
  // What recognition heard last, upper case: a keyword, "OTHER_WORDS", or "" since a keyword
  // wait started.
  QString recognizedText() const override { return RecognizedText; }
  // Recognition heard `words`; a keyword wait in progress ends at the next tick.
  void heard(const QString& words) { RecognizedText = words; }

  // The save dialog's audio file type, a setting of the program; a render sets it to the type it
  // writes.
  AudioFileType outputFileType() const { return OutputFileType; }
  void setOutputFileType(AudioFileType type) { OutputFileType = type; }

  // The speak calls (speak_calls.cpp), through which the whole program hands text to the engine
  // in use. Each speaks `text` with its TABs as blanks; a blank text is not spoken.
  // Speaks without waiting; the main voice's stream number, or 0 when no stream was queued.
  long PlayTTS(const QString& text);
  // Speaks into the engine's current output and returns when it is written; the window's events go
  // on meanwhile. The characters go into the render's count of the current part.
  void SpeakToFile(const QString& text);
  // Cuts off what the engine in use is speaking.
  void PurgeSpeech();
  // Puts back the pitch slider's pitch, full volume and normal speed.
  void ResetProsody();
  // Speaks from a fresh prosody, with no tags of earlier texts in force.
  void speakAfresh(const QString& text);
  // XML tags apply to their own line only, or stay in force for the lines after it.
  bool tagsForCurrentLineOnly() const { return Tags.TagsForCurrentLineOnly == 1; }
  void setTagsForCurrentLineOnly(bool on) { Tags.TagsForCurrentLineOnly = on ? 1 : 0; }

  // The Timer event of the speech timer: a tick, unless one is running (a render step or an
  // encoder wait dispatches events, and a timer falling due then waits for the next interval).
  void timerElapsed();
  // The tick, also called directly to have a request taken at once.
  void tick();
  // Stops speaking, listening or rendering at once, in a tick of its own, to make way for what the
  // caller does next (another text, a voice, a document): unlike a posted stop (the Stop button,
  // Escape, the script's STOP) it does not end a hidden run.
  void stop();
  // Stops speech in progress at once and speaks `text` from its first line instead (the script's
  // OPEN): a hidden run goes on with the new text rather than ending at that stop.
  void speakInstead(const QString& text);

  // Empties the line queue and the text waiting to be spoken.
  void clearLineQueue();

  // Commands (speech_commands.cpp). Each posts its request for the tick; those that answer a
  // button also kick it, so it follows at once.
  // Asks for `text` to be spoken from line `startLine` (and `startColumn` of it) up to, not
  // including, `stopLine`.
  void speak(const QString& text, int32_t startLine = 0, int32_t stopLine = kToTheEnd,
             EditorFollow follow = {}, int32_t startColumn = 0);
  // Speak: the editor's whole text while idle; otherwise it stops speaking or listening.
  void speakOrStop();
  // Speak from this line: the editor's text from the caret's line while idle; stops speaking.
  void speakFromCaretLineOrStop();
  // Speaks the single line `step` lines from the caret's (-1, 0 or 1), after stopping speech.
  void speakLine(int32_t step);
  void pauseResume();
  // Stops speech in progress at once, so that a command can speak in the same call. False when
  // the controller is in a state such a command leaves alone.
  bool stopSpeakingNow();
  // Posts a stop for the next tick.
  void requestStop();
  // Waits for one of `keywords`, for ever or for `timeoutSeconds`.
  static constexpr int32_t kWaitForEver = -1;  // a recognition timeout: no limit
  void listen(const QStringList& keywords);
  void listen(const QStringList& keywords, int32_t timeoutSeconds);
  // Closes the program from the next tick.
  void close();
  // A WAIT line: no further line is taken before `until`.
  void holdScriptUntil(std::chrono::system_clock::time_point until);
  // The clipboard reader, turned on again, speaks the clipboard's text even when it is unchanged.
  void forgetClipboardText() { LastClipboardText.clear(); }
  // The interpreter of the "#" lines of the queue, with its stack of pending CALLs.
  const ScriptInterpreter& script() const { return script_; }

  // Engine events (engine_events.cpp): the engine speaks the word at `position` of the text it
  // was handed as stream `stream`, `length` characters long; an engine finished what it was handed.
  void wordSpoken(long stream, int32_t position, int32_t length);
  void streamEnded();

  // Asks for a render of `text`; the next regular tick starts it. Only an idle controller renders.
  void render(const QString& text, const RenderTarget& target, const RenderOptions& options);
  // Ends the render in progress at its next step, keeping what it has rendered.
  void abortRender();
  // The render in progress, or the last one.
  const RenderJob& renderJob() const { return render_; }
  // The script's BREAK: the render's current part ends before the next line.
  void breakRenderPart() { render_.breakPart(); }

 protected:
  // Tests start the controller in the state a case needs: their access class derives from the
  // controller to reach these (controller/tests/speech_controller_access.h). Nothing derives
  // from it otherwise.
  SpeechControllerState& variables() { return *this; }
  ScriptInterpreter& interpreter() { return script_; }
  void forceState(State next) { setState(next); }

 private:
  void setState(State next) { state_ = next; }

  // What the script asks of the controller.
  State speechState() const override { return state_; }
  bool olderEngineInUse() const override {
    return ports_.engines.speakingEngine() == SpeakingEngine::OlderEngine;
  }
  void postRequest(Request request) override { SpeechRequest = request; }

  // What the render speaks through.
  void speakIntoOutput(const QString& text, const QStringList& upcoming) override;
  void speakLineIntoOutput(const QString& entry, const QStringList& upcoming) override;
  void startFromFreshProsody() override { ResetProsody(); }
  void stepRender();
  // The tags of a line of the text stay in force after it unless only its own line is asked for.
  void applyLineTags() { Tags.PersistTags = Tags.TagsForCurrentLineOnly == 0 ? 1 : 0; }

  // What a speak call handed to the engine in use.
  struct Spoken {
    qsizetype characters = 0;  // without the blanks at either end
    long stream = 0;           // the main voice's stream number, 0 for none
  };
  // Speaks with `flags`, or `persistFlags` while tags stay in force. The main voice is told the
  // `expected` calls after this one when it is handed this text.
  Spoken speakPrepared(const QString& text, long flags, long persistFlags,
                       const std::vector<sapi::ExpectedSpeak>& expected);
  // As SpeakToFile, telling the main voice the calls expected after it.
  void speakToFile(const QString& text, const std::vector<sapi::ExpectedSpeak>& expected);
  // The speak calls a render will make for `entries`, prepared as they will be (blank ones, which
  // are not handed on, left out), so that the main voice's engine can start on the next text early.
  std::vector<sapi::ExpectedSpeak> expectedLines(const QStringList& entries);
  // A prepared text as the main voice is handed it, with `flags`, or `persistFlags` while tags stay
  // in force; `wrapped` when quoted passages got the quoted-text voice's tags.
  struct MainVoiceText {
    QString text;
    long flags;
    bool wrapped;
  };
  MainVoiceText forMainVoice(QString text, long flags, long persistFlags);
  bool takeRequestAlone();
  // Whether the spoken word is marked in the editor, so that a pause leaves the caret alone.
  bool keepsTrackedWord() const { return HighlightWords && ports_.editor.caretTracking(); }
  void takeSpeakRequest();
  void speakOrExecuteCurrentLine();
  int32_t carriedStartColumn(const QString& entry) const;
  void takeListenRequest();
  void watchKeywordWait();
  bool pollLineDone();
  void reportFailedLine();
  // Names on stderr or the status line a line the engine broke down on (a missing engine program
  // was told once already).
  void tellFailedLine(const QString& line, const FailedStream& failed);
  void readClipboard();

  // The stop in progress makes way for something else: it does not end a hidden run.
  bool ReplacingText = false;
  // Ticks left of a keyword wait's timeout, or kWaitForEver.
  int32_t RecognitionCountdown = 0;
  // The text posted to be spoken came from the clipboard reader.
  bool PendingFromClipboard = false;
  // Where in the editor the text each stream of the main voice speaks begins: its word events
  // arrive after the tick may already have handed the next entry to the engine, or, for a stream
  // spoken into memory, after the tick saw the voice done and let go of the queue.
  std::map<long, int32_t> startOfStream_;
  // Lines read aloud in this run handed to the engine, and those it broke down on: a hidden run
  // in which it spoke none of them failed.
  int64_t linesHanded_ = 0;
  int64_t linesFailed_ = 0;
  SpeechControllerPorts ports_;
  ScriptInterpreter script_{*this, CurrentLine, *this, ports_.script};
  RenderJob render_{*this, *this, CurrentLine, script_, ports_};
  State state_ = State::Idle;
  int tickDepth_ = 0;
  // SpeakToFile waits for its line, whose events may come meanwhile: that line is CurrentLine, not
  // the one before it, and its failure is SpeakToFile's to take.
  bool writingIntoOutput_ = false;
  // A render step is running (it lets the window's events through): a tick called meanwhile leaves
  // the render alone.
  bool renderStepping_ = false;
};
