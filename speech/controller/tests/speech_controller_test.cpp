// The speech controller alone, on fake ports: no window, no engine, no timer. Each port call is
// written down, so a case shows exactly what the tick asked of the rest of the program.
#include "controller/speech_controller.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <sapi/engine.h>
#include <sapi/voice.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/tests/speech_controller_access.h"

namespace {

using Calls = std::vector<std::string>;

// One object serves as all nine ports the controller is built over. Each call with an effect
// appends a short string to calls, and each query answers from a public field a case sets, so a
// test compares take() with an expected list.
class FakePorts : public SpeechEnginesPort,
                  public EditorViewPort,
                  public StatusViewPort,
                  public ListeningPort,
                  public CompanionsPort,
                  public ScriptPort,
                  public RenderVoicesPort,
                  public RenderViewPort,
                  public ShellPort {
 public:
  // Port calls in the order they were made. take() empties it, so each check sees only what
  // happened since the previous take.
  Calls calls;
  // Starts as still speaking, so a line handed to the engine does not end until a test sets
  // sapi::SRSEDone.
  long runningState = sapi::SRSEIsSpeaking;
  // Returned as-is by LoadKeywordGrammar. With 1, the "listen while idle" case reaches Listening.
  int32_t grammarResult = 1;
  // Drives both hiddenRun and windowSeen, as opposites, so a case never sees a hidden run with a
  // window seen.
  bool hidden = false;
  bool watchCharacter = false;  // idleCharacterTick, called on most ticks, is written down
  QString editor;               // the editor's text, its caret line and the Tracking check box
  int32_t caret = 0;
  bool tracking = true;
  std::unique_ptr<sapi::SpVoice> voice;  // the voice a render writes with; none: no render starts
  long lastStream = 0;                   // without a voice, each speak call is a stream of its own
  QString chosenOutput;                  // the save dialog's answer; "" cancels
  // Runs inside AskRenderOutputFile before the answer is given, so a test can call back into the
  // controller while the dialog is up.
  std::function<void()> onAskRenderOutputFile;

  // The main voice's speak calls, named by their flags; a render's voice speaks them too.
  SpeakingEngine speakingEngine() const override { return SpeakingEngine::MainVoice; }
  // Names the call by its flags, with purge checked before async: flags holding both log "speak
  // purging ". Returns the stream number the tests use to tell lines apart.
  long speakOnMainVoice(const QString& text, long flags) override {
    const char* how = (flags & sapi::SVSFPurgeBeforeSpeak) ? "speak purging "
                      : (flags & sapi::SVSFlagsAsync)      ? "speak async "
                                                           : "speak ";
    log(how + text.toStdString());
    // With a voice, the number comes from its Speak. Without one it counts up, so successive calls
    // give 1, 2, 3 and no two streams share a number.
    lastStream = voice ? voice->Speak(text, flags) : lastStream + 1;
    return lastStream;
  }
  // The wait predicate is ignored and nothing blocks: the call logs and returns just as
  // speakOnMainVoice does.
  long speakOnMainVoiceAndWait(const QString& text, long flags, const std::function<bool()>&) override {
    return speakOnMainVoice(text, flags);
  }
  // Expectations go to the voice only when a render voice exists. Otherwise they are dropped.
  void expectOnMainVoice(const std::vector<sapi::ExpectedSpeak>& calls) override {
    if (voice) voice->expectSpeaks(calls);
  }
  void speakOnOlderEngine(const QString& text) override { log("speakOnOlderEngine " + text.toStdString()); }
  void PurgeSpeech() override { log("PurgeSpeech"); }
  bool WrapQuotedText(QString&) override { return false; }
  int32_t sliderPitch() const override { return 0; }
  void pauseEngines() override { log("pauseEngines"); }
  void resumeEngines() override { log("resumeEngines"); }
  long engineRunningState() const override { return runningState; }
  // Both voices always report done. Only engineRunningState decides whether a line is still
  // running.
  bool mainVoiceDone() const override { return true; }
  bool playOverVoiceDone() const override { return true; }
  FailedStream failedStream;  // what the engine tells of the last stream, once
  // std::exchange resets the member, so a failure is reported on one read only. Tests set it again
  // before each line they want to fail.
  FailedStream takeFailedStream() override { return std::exchange(failedStream, {}); }
  // Only the line is logged. The flag is ignored.
  void placeCaretAtLine(int32_t line, bool) override { log("placeCaretAtLine " + std::to_string(line)); }
  void selectWord(int32_t start, int32_t length) override {
    log("selectWord " + std::to_string(start) + " " + std::to_string(length));
  }
  QString editorText() const override { return editor; }
  int32_t caretLine() const override { return caret; }
  // Counts the pieces between CRLFs: "one\r\ntwo\r\nthree" gives 3. An empty editor gives 1,
  // because splitting an empty string yields one empty piece.
  int32_t editorLineCount() const override { return static_cast<int32_t>(editor.split("\r\n").size()); }
  bool caretTracking() const override { return tracking; }
  void ShowReadyState() override { log("Ready"); }
  void ShowSavingState() override { log("Saving"); }
  void ShowPausedState() override { log("Paused"); }
  void ShowSpeakingState() override { log("Speaking"); }
  void ShowRecognizingState() override { log("Recognizing"); }
  // The keywords are logged joined by commas, as in "LoadKeywordGrammar YES,NO". The list is not
  // changed.
  int32_t LoadKeywordGrammar(QStringList& keywords) override {
    log("LoadKeywordGrammar " + keywords.join(',').toStdString());
    return grammarResult;
  }
  void PauseRecognition() override { log("PauseRecognition"); }
  void ResumeDictation() override { log("ResumeDictation"); }
  bool dictationListening() const override { return false; }
  bool dictationPaused() const override { return false; }
  void PauseKeywordContext() override { log("PauseKeywordContext"); }
  void ResumeKeywordContext() override { log("ResumeKeywordContext"); }
  bool clipboardReaderOn() const override { return false; }
  QString GetClipboardText() override { return {}; }
  // Logged only when a test asks for it, so most expected lists can leave this per-tick call out.
  void idleCharacterTick() override {
    if (watchCharacter) log("idleCharacterTick");
  }
  // Reports that no recording playback ever finishes, so no case takes that path.
  bool recordingPlaybackFinished() override { return false; }
  void RecordingPlaybackEnded() override {}
  void scriptError(const QString& message) override { log("scriptError " + message.toStdString()); }
  void scriptLineSkipped(const QString& line, const QString& why) override {
    log("scriptLineSkipped " + line.toStdString() + ": " + why.toStdString());
  }
  void ScriptVoice(const QString& a) override { log("ScriptVoice " + a.toStdString()); }
  void ScriptPlayOver(const QString& a) override { log("ScriptPlayOver " + a.toStdString()); }
  void ScriptEndPlayOver() override { log("ScriptEndPlayOver"); }
  void ScriptPlay(const QString& a) override { log("ScriptPlay " + a.toStdString()); }
  void ScriptBreak() override { log("ScriptBreak"); }
  void ScriptWait(const QString& a) override { log("ScriptWait " + a.toStdString()); }
  void ScriptRecognizeWithTimeout(const QString& a) override {
    log("ScriptRecognizeWithTimeout " + a.toStdString());
  }
  void ScriptRecognize(const QString& a) override { log("ScriptRecognize " + a.toStdString()); }
  void ScriptExecute(const QString& a) override { log("ScriptExecute " + a.toStdString()); }
  void ScriptOpen(const QString& a) override { log("ScriptOpen " + a.toStdString()); }
  bool playSoundActive() const override { return false; }
  bool playOverSoundActive() const override { return false; }
  void StopPlayOver() override { log("StopPlayOver"); }
  void EndPlaySound() override { log("EndPlaySound"); }
  sapi::SpVoice* renderVoice() override { return voice.get(); }
  bool usesSapi4() const override { return false; }
  sapi4::EngineControl* sapi4Engine() override { return nullptr; }
  void restoreAudioOutput() override { log("restoreAudioOutput"); }
  void setRenderVolume(int32_t) override {}
  void setRenderSpeed(int32_t) override {}
  void setRenderPitch(int32_t) override {}
  VoiceProsody knobProsody() override { return {}; }
  VoiceProsody selectedVoiceProsody() override { return {}; }
  int32_t sapi4VolumeMax() override { return 0; }
  // Logs the question, runs the test's hook, then answers with chosenOutput. An empty answer
  // returns false, which the tests read as a cancelled dialog. The file type is left untouched.
  bool AskRenderOutputFile(QString& path, AudioFileType&) override {
    log("AskRenderOutputFile");
    if (onAskRenderOutputFile) onAskRenderOutputFile();
    path = chosenOutput;
    return !path.isEmpty();
  }
  void ShowRenderProgress() override { log("ShowRenderProgress"); }
  // Only the percentage is logged; the two texts and the flag are ignored.
  void UpdateRenderProgress(const QString&, const QString&, bool, uint8_t percent) override {
    log("UpdateRenderProgress " + std::to_string(percent));
  }
  void RenderEnded(bool aborted) override { log(aborted ? "RenderEnded aborted" : "RenderEnded"); }
  void kick() override { log("kick"); }
  void restoreTickInterval() override {}
  bool hiddenRun() const override { return hidden; }
  bool windowSeen() const override { return !hidden; }
  // Always reports the window as closed.
  bool closeMainWindow() override {
    log("closeMainWindow");
    return true;
  }
  void reportExitStatus(int status) override { log("reportExitStatus " + std::to_string(status)); }

  // Hands back the log and leaves it empty. Tests also call it before acting, only to throw away
  // the calls their set-up made.
  Calls take() { return std::exchange(calls, {}); }

 private:
  // The only writer of calls.
  void log(const std::string& call) { calls.push_back(call); }
};

// Shorthand for the access helper, so cases read vars(fresh).SpeechRequest.
SpeechControllerState& vars(SpeechController& controller) {
  return controllerVars(controller);
}

// The prosody every speak and render starts from, with the pitch slider in the middle.
const std::string kResetProsody =
    R"(speak purging <PITCH ABSMIDDLE="0"/><VOLUME LEVEL="100"/><RATE ABSSPEED="0"/>)";

// Short aliases keep each row of the case tables on one line.
constexpr State kIdle = State::Idle, kSpeaking = State::Speaking, kPaused = State::Paused,
                kPausedListening = State::PausedListening, kRendering = State::Rendering,
                kListening = State::Listening;
// Same for requests; kNone is what a handled request leaves behind.
constexpr Request kNone = Request::None, kSpeak = Request::Speak, kNextLine = Request::NextLine,
                  kStop = Request::Stop, kPause = Request::Pause, kResume = Request::Resume,
                  kRender = Request::Render, kListen = Request::Listen, kClose = Request::Close,
                  kAbortRender = Request::AbortRender;

// One row: the state and posted request before a single tick, the state and request expected after
// it, and the exact port calls in between.
struct TickCase {
  const char* name;
  State state;
  Request request;
  State nextState;
  Request nextRequest;
  Calls calls;
};

// One FakePorts is passed nine times, once for each port. The controller is declared after it, so
// the ports object is already built when the controller's constructor receives it.
class SpeechControllerTest : public ::testing::Test {
 protected:
  FakePorts ports;
  // Built after ports and destroyed before it, by the order of declaration.
  SpeechController controller{
      SpeechControllerPorts{ports, ports, ports, ports, ports, ports, ports, ports, ports}};
};

// Each row ticks once on a new controller. Dropped requests leave both the state and the log
// untouched, and AbortRender outside a render is the one request expected to stay posted.
TEST_F(SpeechControllerTest, EachRequestInEachStateGivesItsNextState) {
  // clang-format off
  const std::vector<TickCase> cases = {
      {"speak while speaking is dropped", kSpeaking, kSpeak, kSpeaking, kNone, {}},
      {"next line while paused is dropped", kPaused, kNextLine, kPaused, kNone, {}},
      {"stop while speaking", kSpeaking, kStop, kIdle, kNone, {"Ready", "PurgeSpeech"}},
      {"stop while paused resumes first", kPaused, kStop, kIdle, kNone, {"resumeEngines", "Speaking", "Ready", "PurgeSpeech"}},
      {"stop while paused listening resumes the keyword wait first", kPausedListening, kStop, kIdle, kNone, {"ResumeKeywordContext", "Recognizing", "Ready", "PauseRecognition"}},
      {"stop while rendering leaves the render", kRendering, kStop, kIdle, kNone, {"Ready"}},
      {"stop while listening", kListening, kStop, kIdle, kNone, {"Ready", "PauseRecognition"}},
      {"stop while idle", kIdle, kStop, kIdle, kNone, {"Ready"}},
      {"pause while speaking", kSpeaking, kPause, kPaused, kNone, {"pauseEngines", "Paused", "placeCaretAtLine 0"}},
      {"pause while listening", kListening, kPause, kPausedListening, kNone, {"PauseKeywordContext", "Paused", "placeCaretAtLine 0"}},
      {"pause while idle only moves the caret", kIdle, kPause, kIdle, kNone, {"placeCaretAtLine 0"}},
      {"resume while paused", kPaused, kResume, kSpeaking, kNone, {"resumeEngines", "Speaking"}},
      {"resume while paused listening", kPausedListening, kResume, kListening, kNone, {"ResumeKeywordContext", "Recognizing"}},
      {"resume while speaking is dropped", kSpeaking, kResume, kSpeaking, kNone, {}},
      {"render while speaking is dropped", kSpeaking, kRender, kSpeaking, kNone, {}},
      {"render of nothing is dropped", kIdle, kRender, kIdle, kNone, {}},
      {"listen while speaking is dropped", kSpeaking, kListen, kSpeaking, kNone, {}},
      {"listen while idle", kIdle, kListen, kListening, kNone, {"LoadKeywordGrammar YES,NO", "Recognizing"}},
      {"abort outside a render stays posted", kIdle, kAbortRender, kIdle, kAbortRender, {}},
      {"close in any state", kSpeaking, kClose, kSpeaking, kNone, {"closeMainWindow"}},
  };
  // clang-format on
  for (const TickCase& c : cases) {
    // Failures name the row, since all rows share one loop.
    SCOPED_TRACE(c.name);
    // A new controller per row, so no state or request carries over. The shared ports log is
    // cleared by take() instead.
    SpeechController fresh{
        SpeechControllerPorts{ports, ports, ports, ports, ports, ports, ports, ports, ports}};
    // The keywords make the listen row log "LoadKeywordGrammar YES,NO". The endless timeout keeps
    // the wait from starting a timeout.
    vars(fresh).RecognitionKeywords = {"YES", "NO"};
    vars(fresh).RecognitionTimeout = SpeechController::kWaitForEver;
    // Puts the controller straight into the row's state without ticking it there.
    SpeechControllerTestAccess::setState(fresh, c.state);
    vars(fresh).SpeechRequest = c.request;
    // A pending return line lets each row check whether its tick forgets CALLs.
    SpeechControllerTestAccess::script(fresh).PushReturnLine(0);  // a CALL is pending
    // Drops anything logged while the row was being set up.
    ports.take();
    fresh.tick();
    EXPECT_EQ(fresh.state(), c.nextState);
    EXPECT_EQ(vars(fresh).SpeechRequest, c.nextRequest);
    EXPECT_EQ(ports.take(), c.calls);
    // Every stop row expects 0 left, stop while idle included; every other request keeps the one
    // pushed.
    EXPECT_EQ(fresh.script().ReturnLineCount(), c.request == kStop ? 0 : 1) << "a stop forgets pending CALLs";
  }
}

// watchCharacter is on here, so each idleCharacterTick shows. Listen posted while idle counts as
// idling on the same tick, and the paused states do not idle.
TEST_F(SpeechControllerTest, TheCharacterIdlesOnlyWhileTheControllerIdlesOrListens) {
  ports.watchCharacter = true;
  const struct {
    const char* name;
    State state;
    Request request;
    bool idles;
  } cases[] = {
      {"idle", kIdle, kNone, true},
      {"listening from this tick", kIdle, kListen, true},
      {"speaking", kSpeaking, kNone, false},
      {"paused", kPaused, kNone, false},
      {"paused listening", kPausedListening, kNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpeechController fresh{
        SpeechControllerPorts{ports, ports, ports, ports, ports, ports, ports, ports, ports}};
    // Without an endless timeout, the listen row's wait could start a timeout of its own.
    vars(fresh).RecognitionTimeout = SpeechController::kWaitForEver;
    SpeechControllerTestAccess::setState(fresh, c.state);
    vars(fresh).SpeechRequest = c.request;
    ports.take();
    fresh.tick();
    const Calls calls = ports.take();
    // Exactly one call when idling, never two, and none otherwise.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "idleCharacterTick"), c.idles ? 1 : 0);
    if (c.idles) {
      // When it idles, it is the tick's last call.
      EXPECT_EQ(calls.back(), "idleCharacterTick") << "the tick's last step";
    }
  }
}

// One row: a command called directly, with no tick, on a controller in the given state. It gives
// the request expected to be posted, the lines expected for a Speak, and the port calls.
struct CommandCase {
  const char* name;
  State state;
  std::function<void(SpeechController&)> command;
  Request request;
  int32_t startLine, stopLine;
  Calls calls;
};

TEST_F(SpeechControllerTest, CommandsPostTheirRequestForTheStateTheyFind) {
  const auto speakOrStop = [](SpeechController& c) { c.speakOrStop(); };
  const auto fromCaretLine = [](SpeechController& c) { c.speakFromCaretLineOrStop(); };
  const auto nextLine = [](SpeechController& c) { c.speakLine(1); };
  const auto previousLine = [](SpeechController& c) { c.speakLine(-1); };
  const auto pauseResume = [](SpeechController& c) { c.pauseResume(); };
  // The stop line a whole-text speak is expected to post.
  constexpr int32_t kEnd = SpeechController::kToTheEnd;
  // The editor holds three lines with the caret on the second (1); nothing was spoken yet.
  // clang-format off
  const std::vector<CommandCase> cases = {
      {"speak while idle speaks the whole text", kIdle, speakOrStop, kSpeak, 0, kEnd, {"kick"}},
      {"speak while speaking stops", kSpeaking, speakOrStop, kStop, 0, 0, {"placeCaretAtLine -1", "kick"}},
      {"speak while listening stops", kListening, speakOrStop, kStop, 0, 0, {"placeCaretAtLine -1", "kick"}},
      {"speak while rendering leaves the render alone", kRendering, speakOrStop, kNone, 0, 0, {"kick"}},
      {"from this line while idle", kIdle, fromCaretLine, kSpeak, 1, kEnd, {"kick"}},
      {"from this line while paused does nothing", kPaused, fromCaretLine, kNone, 0, 0, {"kick"}},
      {"next line while idle", kIdle, nextLine, kSpeak, 2, 3, {"placeCaretAtLine 2", "kick"}},
      {"previous line while speaking stops first", kSpeaking, previousLine, kSpeak, 0, 1, {"Ready", "PurgeSpeech", "placeCaretAtLine 0", "kick"}},
      {"a line while paused does nothing", kPaused, nextLine, kNone, 0, 0, {"kick"}},
      {"pause while speaking", kSpeaking, pauseResume, kPause, 0, 0, {"placeCaretAtLine -1", "kick"}},
      {"resume while paused listening", kPausedListening, pauseResume, kResume, 0, 0, {"kick"}},
      {"pause while idle does nothing", kIdle, pauseResume, kNone, 0, 0, {"kick"}},
  };
  // clang-format on
  ports.editor = QStringLiteral("one\r\ntwo\r\nthree");
  ports.caret = 1;
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpeechController fresh{
        SpeechControllerPorts{ports, ports, ports, ports, ports, ports, ports, ports, ports}};
    SpeechControllerTestAccess::setState(fresh, c.state);
    // Checked below against whether the command itself purged speech.
    SpeechControllerTestAccess::script(fresh).PushReturnLine(0);  // a CALL is pending
    ports.take();
    c.command(fresh);
    // Only the row whose own calls include PurgeSpeech expects its CALLs forgotten. "Speak while
    // speaking" only posts Stop, and the forgetting waits for the tick.
    const bool stoppedSpeech = std::find(c.calls.begin(), c.calls.end(), "PurgeSpeech") != c.calls.end();
    EXPECT_EQ(vars(fresh).SpeechRequest, c.request);
    EXPECT_EQ(ports.take(), c.calls);
    EXPECT_EQ(fresh.script().ReturnLineCount(), stoppedSpeech ? 0 : 1) << "a stop forgets pending CALLs";
    // Rows that post no Speak have no text or lines to check.
    if (c.request != kSpeak) continue;
    // The whole editor text is posted even when speaking starts from a later line; StartLine picks
    // the place.
    EXPECT_EQ(vars(fresh).PendingText, ports.editor);
    EXPECT_EQ(vars(fresh).StartLine, c.startLine);
    EXPECT_EQ(vars(fresh).StopLine, c.stopLine);
    // Both follow the Tracking box, which the fixture leaves checked.
    EXPECT_TRUE(vars(fresh).CaretFollows && vars(fresh).HighlightWords)
        << "the caret and the words follow the tracking";
  }
}

// Untracked, the caret does not follow and a stale offset of 7 is left as it was. Tracked, the
// offset is reset to 0.
TEST_F(SpeechControllerTest, TheCaretFollowsOnlyWhileTracked) {
  ports.tracking = false;
  vars(controller).CaretLineOffset = 7;
  controller.speakOrStop();
  EXPECT_FALSE(vars(controller).CaretFollows);
  EXPECT_EQ(vars(controller).CaretLineOffset, 7);
  ports.tracking = true;
  controller.speakLine(0);
  EXPECT_TRUE(vars(controller).CaretFollows);
  EXPECT_EQ(vars(controller).CaretLineOffset, 0);
}

// listen without a timeout waits forever and keeps the last wait's timed-out flag. With a timeout
// of 5, it stores 5, replaces the keywords and clears the flag.
TEST_F(SpeechControllerTest, AKeywordWaitWithATimeoutStartsNotTimedOut) {
  vars(controller).RecognitionTimedOut = true;
  controller.listen({"YES", "NO"});
  EXPECT_EQ(vars(controller).SpeechRequest, Request::Listen);
  EXPECT_EQ(vars(controller).RecognitionTimeout, SpeechController::kWaitForEver);
  EXPECT_TRUE(vars(controller).RecognitionTimedOut) << "a wait without timeout keeps the last one's outcome";
  controller.listen({"YES"}, 5);
  EXPECT_EQ(vars(controller).RecognitionTimeout, 5);
  EXPECT_EQ(vars(controller).RecognitionKeywords, QStringList{"YES"});
  EXPECT_FALSE(vars(controller).RecognitionTimedOut);
}

// One speech walked tick by tick. The first tick shows Speaking, purges to the reset prosody and
// speaks "one". While the engine runs, a tick does nothing. Once lines end at once, each tick
// hands over one step: "#WAIT 1" goes to ScriptWait rather than the voice. The end of a hidden run
// closes the window.
TEST_F(SpeechControllerTest, SpeaksEachLineThenEndsAndAHiddenRunCloses) {
  vars(controller).PendingText = QStringLiteral("one\r\n#WAIT 1\r\ntwo");
  // StartLine keeps its default; the stop is the end of the text.
  vars(controller).StopLine = SpeechController::kToTheEnd;
  vars(controller).SpeechRequest = Request::Speak;
  controller.tick();  // the queue is made and its first line spoken in the same tick
  EXPECT_EQ(ports.take(), (Calls{"Speaking", kResetProsody, "kick", "speak async one", "kick"}));
  EXPECT_EQ(controller.state(), State::Speaking);
  controller.tick();  // the engine is still speaking
  EXPECT_EQ(ports.take(), Calls{});

  ports.runningState = sapi::SRSEDone;  // from now on each line ends at once
  // A kick for the end of "one", the WAIT line, a kick after it, then "two".
  const Calls perTick[] = {{"kick"}, {"ScriptWait 1", "kick"}, {"kick"}, {"speak async two", "kick"}};
  for (const Calls& expected : perTick) {
    controller.tick();
    EXPECT_EQ(ports.take(), expected);
  }

  // Set only now, so the window is closed at the end of the speech and not earlier.
  ports.hidden = true;
  // Checks that the end of the text forgets pending CALLs too, not only a stop.
  SpeechControllerTestAccess::script(controller).PushReturnLine(0);  // a CALL is pending
  controller.tick();
  EXPECT_EQ(ports.take(), (Calls{"Ready", "closeMainWindow"}));
  EXPECT_EQ(controller.script().ReturnLineCount(), 0);
  EXPECT_EQ(controller.state(), State::Idle);
  EXPECT_EQ(vars(controller).LineCount, 0);
}

// The engine's running state is read on the tick while its word events wait in the UI thread's
// queue: the tick may hand the next line over, or end the speech, before the last words of a line
// arrive. Each word is still selected in the line its stream spoke; a stop drops what is late.
TEST_F(SpeechControllerTest, ALateWordIsSelectedInTheLineItsStreamSpoke) {
  // The word checks below depend on the follow settings passed here.
  controller.speak(QStringLiteral("ab\r\ncde"), 0, SpeechController::kToTheEnd, EditorFollow{false, 0, true});
  controller.tick();
  // The stream of "ab", kept to send its words late.
  const long firstLine = ports.lastStream;
  ports.runningState = sapi::SRSEDone;
  // Ticks until a new stream appears. The bound of 5 keeps the test from looping when none does.
  for (int tick = 0; tick < 5 && ports.lastStream == firstLine; ++tick) controller.tick();
  const long secondLine = ports.lastStream;
  ASSERT_NE(secondLine, firstLine) << "the second line was never handed to the engine";
  ports.take();

  controller.wordSpoken(firstLine, 0, 2);
  controller.wordSpoken(secondLine, 0, 3);
  EXPECT_EQ(ports.take(), (Calls{"selectWord 0 2", "selectWord 4 3"}));

  // Ticks until idle; the bound again guards against a speech that never ends.
  for (int tick = 0; tick < 5 && controller.state() != State::Idle; ++tick) controller.tick();
  ASSERT_EQ(vars(controller).LineCount, 0) << "the speech never ended";
  ports.take();
  controller.wordSpoken(secondLine, 1, 2);
  EXPECT_EQ(ports.take(), (Calls{"selectWord 5 2"})) << "a word that came after the end";

  // A new speech is stopped after its first tick, and its word then selects nothing.
  controller.speak(QStringLiteral("fg"), 0, SpeechController::kToTheEnd, EditorFollow{false, 0, true});
  controller.tick();
  const long stopped = ports.lastStream;
  vars(controller).SpeechRequest = Request::Stop;
  controller.tick();
  ports.take();
  controller.wordSpoken(stopped, 0, 2);
  EXPECT_EQ(ports.take(), Calls{}) << "a word of a stopped stream";
}

// The end event of a line the engine broke down on may come after the tick has handed over the next
// line, or ended a hidden run: the line is named as soon as the tick sees the engine done, once.
TEST_F(SpeechControllerTest, ALineTheEngineFailedOnIsNamedBeforeTheSpeechGoesOn) {
  // The expected text is appended to each failed line in the skip report.
  const std::string failed = ": the speech engine failed on this line";
  // Hidden, so the end of the speech also reports an exit status and closes.
  ports.hidden = true;
  controller.speak(QStringLiteral("ab\r\ncde"), 0, SpeechController::kToTheEnd,
                   EditorFollow{false, 0, false});
  controller.tick();
  ports.take();

  ports.runningState = sapi::SRSEDone;
  ports.failedStream.engineFailed = true;
  // Ticks until the second line is current, then expects the first named as failed before the
  // engine is given "cde".
  for (int tick = 0; tick < 5 && vars(controller).CurrentLine < 2; ++tick) controller.tick();
  EXPECT_EQ(ports.take(), (Calls{"scriptLineSkipped ab" + failed, "kick", "speak async cde", "kick"}));
  // A late end event of the failed line only kicks; the line is not named twice.
  controller.streamEnded();  // the first line's end event, late
  EXPECT_EQ(ports.take(), Calls{"kick"});

  // Set again because the first read emptied it.
  ports.failedStream.engineFailed = true;
  controller.tick();
  // The second line fails too, so no line was spoken and the run reports 2 before closing.
  EXPECT_EQ(ports.take(),
            (Calls{"scriptLineSkipped cde" + failed, "Ready", "reportExitStatus 2", "closeMainWindow"}));
}

// A hidden read-aloud in which the engine spoke no line did not do what was asked; a missing engine
// program was told once by the engines, so no line is named.
TEST_F(SpeechControllerTest, AHiddenReadAloudInWhichTheEngineSpokeNoLineFails) {
  // clang-format off
  const struct {
    // Each row sets whether each line fails and whether the engine program is missing. It gives
    // the skipped-line reports and the failure status expected.
    const char* what;
    bool firstFails, secondFails, missing;
    long linesNamed;
    bool fails;
  } cases[] = {
      {"every line failed",        true,  true,  false, 2, true},
      {"one line was spoken",      true,  false, false, 1, false},
      {"no engine program",        true,  true,  true,  0, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Own ports per row, so neither the log nor failedStream leaks between rows.
    FakePorts run;
    SpeechController reader{SpeechControllerPorts{run, run, run, run, run, run, run, run, run}};
    run.hidden = true;
    reader.speak(QStringLiteral("ab\r\ncde"), 0, SpeechController::kToTheEnd, EditorFollow{false, 0, false});
    reader.tick();
    run.runningState = sapi::SRSEDone;
    // The third member is set only when the program is missing and this line fails. In the "no
    // engine program" row that suppresses naming the line.
    run.failedStream = {{}, c.firstFails, c.missing && c.firstFails};
    for (int tick = 0; tick < 5 && vars(reader).CurrentLine < 2; ++tick) reader.tick();
    run.failedStream = {{}, c.secondFails, c.missing && c.secondFails};
    // Ticks until the queue is empty, bounded like the loop above.
    for (int tick = 0; tick < 5 && vars(reader).LineCount > 0; ++tick) reader.tick();
    const Calls calls = run.take();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("scriptLineSkipped"); }),
              c.linesNamed);
    // A failure status comes only when no line was spoken. One spoken line out of two is enough to
    // avoid it.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "reportExitStatus 2"), c.fails ? 1 : 0);
    // A hidden run closes exactly once, whatever failed.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "closeMainWindow"), 1);
  }
}

// A script's STOP, or any other stop, ends a hidden run as the end of the text does.
TEST_F(SpeechControllerTest, AStopEndsAHiddenRun) {
  // The same stop with and without a window: both end Idle, and only the hidden run closes.
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "with a window");
    ports.hidden = hidden;
    // The first tick queues the text and speaks "one"; the stop then comes before "#STOP" is
    // reached.
    vars(controller).PendingText = QStringLiteral("one\r\n#STOP\r\ntwo");
    vars(controller).SpeechRequest = Request::Speak;
    controller.tick();
    vars(controller).SpeechRequest = Request::Stop;  // as the STOP line posts it
    ports.take();
    controller.tick();
    const Calls calls = ports.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "closeMainWindow"), hidden ? 1 : 0);
    EXPECT_EQ(controller.state(), State::Idle);
  }
}

// A timer that falls due while a tick is inside the save dialog does not start a second tick. The
// hook runs once and only one question is logged. With chosenOutput left empty, the dialog is
// cancelled and the controller stays Idle.
TEST_F(SpeechControllerTest, ATimerFallingDueInsideATickWaitsForTheNextInterval) {
  // The fake engine is chosen before the voice is made.
  sapi::selectEngine(sapi::EngineKind::Fake);
  ports.voice = std::make_unique<sapi::SpVoice>();
  // Only posts the render; the timer below runs the tick that asks for a file.
  controller.render(QStringLiteral("text"), RenderTarget{}, RenderOptions{});
  int nested = 0;
  ports.onAskRenderOutputFile = [&] {
    controller.timerElapsed();  // the save dialog dispatches events: a timer falls due
    ++nested;
  };
  // The outer call; the inner one comes from the hook.
  controller.timerElapsed();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(ports.take(), Calls{"AskRenderOutputFile"});
  EXPECT_EQ(controller.state(), State::Idle) << "the dialog was cancelled";
}

// Progress is logged before each line and at the end: 0, then 1/3 as 33, 2/3 as 67 (66.7 rounded
// up), then 100. The end restores the audio output and reports the render finished.
TEST_F(SpeechControllerTest, ThreeLinesAreRenderedIntoOneWav) {
  sapi::selectEngine(sapi::EngineKind::Fake);
  ports.voice = std::make_unique<sapi::SpVoice>();
  // Its own folder, so the listing below holds only this render's output.
  const QString folder = testmain::scratchFolder() + QStringLiteral("render/");
  QDir().mkpath(folder);
  const RenderTarget target{RenderKind::Batch, folder + QStringLiteral("book"), AudioFileType::Wav};
  controller.render(QStringLiteral("one\r\ntwo\r\nthree"), target, RenderOptions{});
  // render() only posts the request; no port is called yet.
  EXPECT_EQ(controller.state(), State::Idle) << "the next tick starts the render";

  // The set-up and the first line in one tick, then a line a tick, then the end.
  const Calls perTick[] = {
      {"ShowRenderProgress", kResetProsody, "Saving", "UpdateRenderProgress 0", "speak one", "kick"},
      {"UpdateRenderProgress 33", "speak two", "kick"},
      {"UpdateRenderProgress 67", "speak three", "kick"},
      {"UpdateRenderProgress 100", "restoreAudioOutput", "RenderEnded", "Ready", "kick"}};
  for (const Calls& expected : perTick) {
    controller.tick();
    EXPECT_EQ(ports.take(), expected);
    // The address comparison picks out the fourth tick, the only one expected to end Idle.
    EXPECT_EQ(controller.state(), &expected == &perTick[3] ? State::Idle : State::Rendering);
  }
  // Only the output is left in the folder: a 44-byte header and 16-bit mono speech of 11 characters.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("book.wav")});
  // "one", "two" and "three" hold 3 + 3 + 5 = 11 characters. Each character gives
  // kFakeSamplesPerCharacter samples of 2 bytes.
  EXPECT_EQ(QFileInfo(target.outputBase + QStringLiteral(".wav")).size(),
            44 + 11 * sapi::kFakeSamplesPerCharacter * 2);
  // The queue is emptied when the render ends.
  EXPECT_EQ(vars(controller).LineCount, 0);
}

// The render cleans its own text up as its options ask, without a window: what reaches the voice.
TEST_F(SpeechControllerTest, ARenderCleansItsTextUpAsItsOptionsAsk) {
  // Same engine set-up as the render above.
  sapi::selectEngine(sapi::EngineKind::Fake);
  ports.voice = std::make_unique<sapi::SpVoice>();
  const QString folder = testmain::scratchFolder() + QStringLiteral("cleaned/");
  QDir().mkpath(folder);
  const QString table = folder + QStringLiteral("names.tab");
  // Two conversion rows with CRLF line ends: "line" becomes "row", and "GOES" becomes "runs".
  ASSERT_TRUE(testmain::writeAll(table, "line=row\r\nGOES=runs\r\n"));
  // An empty line splits the text. "and on." ends with a full stop, and "Next" follows it.
  const QString text = QStringLiteral("first line\r\n\r\ngoes on\r\nand on.\r\nNext");
  struct Case {
    const char* name;
    bool soft;
    bool hard;
    bool withTable;
    Calls spoken;
  };
  // clang-format off
  const Case cases[] = {
      {"as typed", false, false, false, {"speak first line", "speak goes on", "speak and on.", "speak Next"}},
      {"soft form keeps the empty line", true, false, false, {"speak first line", "speak goes on and on.", "speak Next"}},
      {"hard form joins across it", false, true, false, {"speak first line goes on and on.", "speak Next"}},
      {"conversion table after the clean-up", false, true, true, {"speak first row runs on and on.", "speak Next"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Failures name the row.
    SCOPED_TRACE(c.name);
    RenderOptions options;
    options.removeLineBreaks = c.soft;
    options.removeLineBreaksHard = c.hard;
    if (c.withTable) options.conversionTable = table;
    // Each row writes to its own file, named after the row.
    const RenderTarget target{RenderKind::Batch, folder + QString::fromLatin1(c.name), AudioFileType::Wav};
    controller.render(text, target, options);
    Calls spoken;
    // The first tick always runs, because the render is only posted and the state is still Idle.
    // After that it ticks while Rendering, at most 20 times.
    for (int ticks = 0; ticks < 20 && (ticks == 0 || controller.state() == State::Rendering); ++ticks) {
      controller.tick();
      for (const std::string& call : ports.take())
        if (call.rfind("speak ", 0) == 0 && call != kResetProsody) spoken.push_back(call);
    }
    EXPECT_EQ(controller.state(), State::Idle);
    // As typed, the empty line is not spoken. The soft form keeps it as a break, and the hard form
    // joins across it. The table then replaces the lowercase "goes" with "runs".
    EXPECT_EQ(spoken, c.spoken);
  }
}

}  // namespace
