/*
 * Drives the speech controller one timer tick at a time through the fixture. After each tick, the
 * tests check the state, the posted request, the engine calls, the steps the form recorded and the
 * status text. A table covers single requests taken in single states. Other tests follow whole
 * runs: lines between start and stop positions, script keyword lines, rendering to a file, timed
 * waits, keyword recognition, and closing. The last tests cover other work done in the same tick:
 * reading the clipboard, the talking character's blink, dictation, and a play-over sound.
 */
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QFile>

#include "companions/character_art.h"
#include "companions/talking_character.h"
#include "controller_fixture.h"
#include "shell/silence_wav.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

using Calls = std::vector<QString>;
using TalkingCharacter::Picture;

// Short aliases keep each table row on one line.
constexpr State kIdle = State::Idle, kSpeaking = State::Speaking, kPaused = State::Paused,
                kPausedListening = State::PausedListening, kRendering = State::Rendering,
                kListening = State::Listening;
constexpr Request kNone = Request::None, kSpeak = Request::Speak, kNextLine = Request::NextLine,
                  kStop = Request::Stop, kPause = Request::Pause, kResume = Request::Resume,
                  kRender = Request::Render, kListen = Request::Listen, kAbortRender = Request::AbortRender;

// One request taken in one state: what the tick leaves behind. The engine is the older engine's
// fake control, whose speech lasts until the test ends it, so each engine call can be seen.
struct RequestCase {
  const char* name;
  State state;
  Request request;
  State nextState;
  Request nextRequest;
  // The names the SAPI 4 engine control recorded during the tick, as sapi4Calls returns them.
  std::vector<std::string> engineCalls;
  Calls steps;  // the later-built steps the tick called, in order
  // The status bar text after the tick; an empty string where no status word is expected.
  QString status;
};

// Several rows show an order the controller keeps. A stop while paused resumes the engine before
// stopping it, and a stop while paused listening resumes the keyword wait before pausing
// recognition. Some requests are dropped in some states: speak, render, listen and resume while
// speaking. An abort request outside a render is left posted.
TEST_F(ControllerTest, EachRequestInEachStateGivesItsNextState) {
  // Row: name, state, request, next state, next request, engine calls, later-built steps, status.
  // clang-format off
  const std::vector<RequestCase> cases = {
      {"speak while speaking is dropped", kSpeaking, kSpeak, kSpeaking, kNone, {}, {}, ""},
      {"next line while paused is dropped", kPaused, kNextLine, kPaused, kNone, {}, {}, ""},
      {"stop while speaking", kSpeaking, kStop, kIdle, kNone, {"stop"}, {}, ""},
      {"stop while paused resumes first", kPaused, kStop, kIdle, kNone, {"resume", "stop"}, {}, "Ready"},
      {"stop while paused listening resumes the keyword wait first", kPausedListening, kStop, kIdle, kNone, {}, {"ResumeKeywordContext", "PauseRecognition"}, "Ready"},
      {"stop while rendering leaves the render", kRendering, kStop, kIdle, kNone, {}, {}, ""},
      {"stop while listening", kListening, kStop, kIdle, kNone, {}, {"PauseRecognition"}, ""},
      {"stop while idle", kIdle, kStop, kIdle, kNone, {}, {}, ""},
      {"pause while speaking", kSpeaking, kPause, kPaused, kNone, {"pause"}, {}, "Paused"},
      {"pause while listening", kListening, kPause, kPausedListening, kNone, {}, {"PauseKeywordContext"}, "Paused"},
      {"pause while idle only moves the caret", kIdle, kPause, kIdle, kNone, {}, {}, ""},
      {"pause while paused", kPaused, kPause, kPaused, kNone, {}, {}, ""},
      {"resume while paused", kPaused, kResume, kSpeaking, kNone, {"resume"}, {}, "Reproducing"},
      {"resume while paused listening", kPausedListening, kResume, kListening, kNone, {}, {"ResumeKeywordContext"}, "Recognizing"},
      {"resume while speaking is dropped", kSpeaking, kResume, kSpeaking, kNone, {}, {}, ""},
      {"render while speaking is dropped", kSpeaking, kRender, kSpeaking, kNone, {}, {}, ""},
      {"listen while speaking is dropped", kSpeaking, kListen, kSpeaking, kNone, {}, {}, ""},
      {"listen while idle", kIdle, kListen, kListening, kNone, {}, {"LoadKeywordGrammar YES,NO"}, "Recognizing"},
      {"abort outside a render stays posted", kIdle, kAbortRender, kIdle, kAbortRender, {}, {}, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh form for each row, so no state, request or recorded call carries over between rows.
    makeForm();
    sapi4::FakeEngineControl& engine = useSapi4();
    controllerVars(*form->Speech).RecognitionKeywords = {"YES", "NO"};
    controllerVars(*form->Speech).RecognitionTimeout = SpeechController::kWaitForEver;
    // Speaking and paused need the engine really mid-utterance, so the test speaks (and pauses) on
    // it directly rather than only setting the state.
    if (c.state == State::Speaking || c.state == State::Paused) engine.speak("a line");
    if (c.state == State::Paused) {
      engine.pause();
      // The voices flag is set too, so the controller sees the voice as paused just as the engine
      // is.
      voicesVars(form->voices()).Sapi4Paused = true;
    }
    // Reading the calls once discards those made during set-up, so only the tick's own calls are
    // compared.
    sapi4Calls();
    setSpeechState(*form, c.state);
    controllerVars(*form->Speech).SpeechRequest = c.request;
    SpeechControllerTestAccess::script(*form->Speech).PushReturnLine(0);  // a CALL is pending
    tick();
    EXPECT_EQ(form->Speech->state(), c.nextState);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, c.nextRequest);
    EXPECT_EQ(sapi4Calls(), c.engineCalls);
    EXPECT_EQ(form->takeCalls(), c.steps);
    // Only a stop clears the pending return line; every other request leaves it.
    EXPECT_EQ(form->Speech->script().ReturnLineCount(), c.request == kStop ? 0 : 1)
        << "a stop forgets pending CALLs";
    EXPECT_EQ(statusText(), c.status);
  }
}

// A speak request splits PendingText into lines and speaks the first one in the same tick. It also
// shortens the timer to the kick interval so the next tick comes soon. Each finished line leaves
// one idle tick with NextLine posted. After the last line, LineCount is 0, the status reads
// "Ready" and the timer goes back to kTickIntervalMs.
TEST_F(ControllerTest, SpeakRequestFallsThroughToSpeakingTheFirstLine) {
  controllerVars(*form->Speech).PendingText = "one\r\ntwo";
  // kToTheEnd lets every line be spoken.
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();

  EXPECT_EQ(form->Speech->state(), State::Speaking);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  EXPECT_EQ(form->Speech->currentLine(), 1);
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 2);
  EXPECT_TRUE(controllerVars(*form->Speech).PendingText.isEmpty());
  EXPECT_EQ(statusText(), "Reproducing");
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kKickIntervalMs);
  EXPECT_EQ(spokenTexts(), Calls{"one"});

  tick();  // the line is done: one idle tick with the next line pending
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::NextLine);
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kKickIntervalMs);

  tick();
  EXPECT_EQ(spokenTexts(), Calls{"two"});
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);
  EXPECT_EQ(statusText(), "Ready");
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kTickIntervalMs);
}

// Before the first line, pitch comes from the slider value (-3 here), while volume and rate are
// reset to 100 and 0.
TEST_F(ControllerTest, SpeakRequestResetsProsodyFromTheSliderPitch) {
  voicesVars(form->voices()).CurrentPitch = -3;
  form->Speech->setTagsForCurrentLineOnly(false);
  controllerVars(*form->Speech).PendingText = "x";
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  finishSpeaking();
  // The engine transcript records the prosody each text was spoken with.
  const auto transcript = sapi::fakeEngineTranscript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back().text, "x");
  EXPECT_EQ(transcript.back().pitch, -3);
  EXPECT_EQ(transcript.back().volume, 100);
  EXPECT_EQ(transcript.back().rate, 0);
}

// An empty text consumes the request but changes nothing else: no state change, no status word,
// nothing spoken.
TEST_F(ControllerTest, EmptySpeakRequestLeavesEverythingAsItWas) {
  controllerVars(*form->Speech).PendingText = "";
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  EXPECT_EQ(statusText(), "");
  EXPECT_TRUE(spokenTexts().empty());
}

// With lines a, b, c and d, start 1 and stop 2 speak only "b". Six rounds of ticking and finishing
// are more than the run needs. StartLine is cleared to 0 once used.
TEST_F(ControllerTest, StartAndStopLinesChooseWhatIsSpoken) {
  controllerVars(*form->Speech).PendingText = "a\r\nb\r\nc\r\nd";
  controllerVars(*form->Speech).StartLine = 1;
  controllerVars(*form->Speech).StopLine = 2;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  for (int i = 0; i < 6; ++i) {
    tick();
    finishSpeaking();
  }
  EXPECT_EQ(controllerVars(*form->Speech).StartLine, 0);
  EXPECT_EQ(spokenTexts(), Calls{"b"});
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);
  EXPECT_EQ(statusText(), "Ready");
}

TEST_F(ControllerTest, StartColumnLeavesOutTheStartOfTheFirstLine) {
  controllerVars(*form->Speech).PendingText = "hello world\r\nnext";
  // Column 6 skips "hello ", so "world" is spoken; the column is cleared once used.
  controllerVars(*form->Speech).StartColumn = 6;
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).StartColumn, 0);
  EXPECT_EQ(spokenTexts(), Calls{"world"});
}

// One 1032-character line is spoken in more than one entry. The first tick skips a whole entry and
// lowers the column by that entry's length, from 1030 to 6. So the first entry held 1024
// characters. The next entry is "aaaaaabc", and skipping 6 characters leaves "bc".
TEST_F(ControllerTest, StartColumnBeyondACutEntryCarriesIntoTheRestOfItsLine) {
  controllerVars(*form->Speech).PendingText = QString(1030, 'a') + "bc";
  controllerVars(*form->Speech).StartColumn = 1030;
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();  // the first entry has nothing after the column
  EXPECT_EQ(controllerVars(*form->Speech).StartColumn, 6);
  finishSpeaking();
  tick();
  tick();
  EXPECT_EQ(spokenTexts(), Calls{"bc"});
}

TEST_F(ControllerTest, ScriptLinesGoToTheInterpreterAndMayPostARequest) {
  // Lines starting with '#', even after spaces, go to the script interpreter instead of the
  // engine. "#ENDPLAYOVER" posts nothing, so the state stays Speaking. "#STOP" posts a Stop
  // request, which the following tick takes, ending the run before "never".
  controllerVars(*form->Speech).PendingText = "  #ENDPLAYOVER\r\n#STOP\r\nnever";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  EXPECT_EQ(form->Speech->currentLine(), 1);
  EXPECT_EQ(form->Speech->state(), State::Speaking);  // the line posted nothing

  finishSpeaking();
  tick();  // the engine is idle: the next line is due
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Stop);
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);
  EXPECT_TRUE(form->takeCalls().empty());
  EXPECT_TRUE(spokenTexts().empty());
}

TEST_F(ControllerTest, EndOfSpeakingPlacesTheCaretAndHiddenModeCloses) {
  form->controls().Text1->setText("l0\r\nl1\r\nl2");
  controllerVars(*form->Speech).PendingText = form->controls().Text1->text();
  controllerVars(*form->Speech).StartLine = 1;
  controllerVars(*form->Speech).StopLine = 2;
  controllerVars(*form->Speech).CaretFollows = true;
  controllerVars(*form->Speech).CaretLineOffset = 1;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  finishSpeaking();
  tick();
  EXPECT_EQ(form->controls().Text1->SelStart(), 8);  // start of line 2
  EXPECT_FALSE(form->isUnloaded());

  // In hidden mode, the end of speaking unloads the form.
  form->run().setHidden(true);
  controllerVars(*form->Speech).PendingText = "x";
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  finishSpeaking();
  tick();
  EXPECT_TRUE(form->isUnloaded());
}

TEST_F(ControllerTest, PauseMovesTheCaretToTheCurrentLine) {
  form->controls().Text1->setText("aa\r\nbb\r\ncc");
  controllerVars(*form->Speech).CurrentLine = 2;
  setSpeechState(*form, State::Speaking);
  controllerVars(*form->Speech).SpeechRequest = Request::Pause;
  tick();
  EXPECT_EQ(form->controls().Text1->SelStart(), 8);
}

TEST_F(ControllerTest, StopWhilePausedLeavesNoEnginePaused) {
  controllerVars(*form->Speech).PendingText = "first line\r\nsecond";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  controllerVars(*form->Speech).SpeechRequest = Request::Pause;
  tick();
  EXPECT_EQ(form->Speech->state(), State::Paused);
  controllerVars(*form->Speech).SpeechRequest = Request::Stop;
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(statusText(), "Ready");
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);

  // Were the voice still paused, this would never finish.
  voicesVars(form->voices()).Voice->Speak("after", sapi::SVSFlagsAsync);
  // The wait is bounded at 60 seconds, so a voice left paused fails the test instead of hanging
  // it.
  EXPECT_TRUE(voicesVars(form->voices()).Voice->WaitUntilDone(60000));
}

TEST_F(ControllerTest, CloseIsTakenInAnyState) {
  // Close is taken from idle, speaking and rendering alike, and the request is cleared.
  for (State state : {State::Idle, State::Speaking, State::Rendering}) {
    makeForm();
    setSpeechState(*form, state);
    controllerVars(*form->Speech).SpeechRequest = Request::Close;
    tick();
    EXPECT_TRUE(form->isUnloaded()) << static_cast<int>(state);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  }
}

TEST_F(ControllerTest, RenderRequestNeedsTextAndTheIdleState) {
  // With no text to render, the request is dropped and no step is called.
  controllerVars(*form->Speech).SpeechRequest = Request::Render;
  tick();
  EXPECT_TRUE(form->takeCalls().empty());
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);

  const RenderTarget target{RenderKind::Batch, testmain::scratchPath("to file"), AudioFileType::Wav};
  form->Speech->render("to file\r\nsecond", target, form->renderMenus().renderOptionsFromMenus());
  tick();
  EXPECT_EQ(form->Speech->state(), State::Rendering);
  EXPECT_EQ(form->Speech->currentLine(), 1) << "the set-up's tick renders the first line";
  tick();
  EXPECT_EQ(form->Speech->currentLine(), 2) << "then a line a tick";
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  // The output is written under outputBase with the ".wav" extension of the chosen type.
  EXPECT_TRUE(QFile::exists(target.outputBase + ".wav"));
}

// While a wait is pending and its time has not come, NextLine stays posted and untouched. Once the
// clock reaches WaitUntil, the wait clears and "later" is spoken in the same tick. A stop clears a
// pending wait at once, before its time.
TEST_F(ControllerTest, WaitHoldsTheQueueButNotStopPauseOrResume) {
  controllerVars(*form->Speech).WaitPending = 1;
  controllerVars(*form->Speech).WaitUntil = clock.now() + std::chrono::seconds(3);
  controllerVars(*form->Speech).LineCount = 1;
  controllerVars(*form->Speech).Lines = {"later"};
  controllerVars(*form->Speech).LineStarts = {1};
  controllerVars(*form->Speech).SpeechRequest = Request::NextLine;
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::NextLine);
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 1);

  clock.advance(std::chrono::seconds(3));
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 0);
  EXPECT_EQ(spokenTexts(), Calls{"later"});

  controllerVars(*form->Speech).WaitPending = 1;
  controllerVars(*form->Speech).WaitUntil = clock.now() + std::chrono::seconds(3);
  controllerVars(*form->Speech).SpeechRequest = Request::Stop;
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 0);
  EXPECT_EQ(form->Speech->state(), State::Idle);
}

// A time-out of 0 ends in the first tick. One second lasts ten ticks: the Listen tick plus nine
// more in Listening. With no limit, the wait holds for 50 ticks until "YES" is heard. Each end
// leaves the state idle with NextLine posted and PauseRecognition as the last step.
TEST_F(ControllerTest, KeywordWaitEndsOnAWordOrWhenItsTimeIsUp) {
  struct Case {
    const char* name;
    int32_t timeoutSeconds;
    int ticksBeforeTheEnd;  // -1: it does not end by itself
    bool timedOut;
  };
  const std::vector<Case> cases = {
      {"no time at all ends in the first tick", 0, 0, true},
      {"one second is ten ticks", 1, 9, true},
      {"no limit waits for a word", SpeechController::kWaitForEver, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    controllerVars(*form->Speech).split("#RECOGNIZE YES\r\nafter");
    controllerVars(*form->Speech).CurrentLine = 1;
    controllerVars(*form->Speech).RecognitionKeywords = {"YES"};
    controllerVars(*form->Speech).RecognitionTimeout = c.timeoutSeconds;
    controllerVars(*form->Speech).SpeechRequest = Request::Listen;
    tick();
    // For the no-limit case, 50 ticks is just a count the wait must survive.
    for (int i = 0; i < (c.ticksBeforeTheEnd < 0 ? 50 : c.ticksBeforeTheEnd); ++i) {
      EXPECT_EQ(form->Speech->state(), State::Listening) << i;
      tick();
    }
    if (c.ticksBeforeTheEnd < 0) {
      EXPECT_EQ(form->Speech->state(), State::Listening);
      form->Speech->heard("YES");
      tick();
    }
    // Listening ended as speaking a line does: the next line is due at once.
    EXPECT_EQ(form->Speech->state(), State::Idle);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::NextLine);
    EXPECT_EQ(form->Speech->recognitionTimedOut(), c.timedOut);
    EXPECT_EQ(form->takeCalls().back(), "PauseRecognition");
  }
}

// A keyword wait that cannot start acts as a time-out: a limit still runs out, no limit goes on at
// once; either way the script goes on, never waiting for ever.
TEST_F(ControllerTest, KeywordWaitThatCannotStartActsAsATimeout) {
  // A 5-second limit is 50 ticks: the first tick is not counted, which leaves 49 counted ticks in
  // Listening. With no limit the wait gives up at once, in the first tick.
  const struct {
    int32_t timeoutSeconds;
    int ticksListening;
  } cases[] = {{5, 49}, {SpeechController::kWaitForEver, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeoutSeconds);
    makeForm();
    // A grammar result of 0 is the fixture's way of making the keyword wait unable to start.
    form->grammarResult = 0;
    // Cleared first, so the check at the end proves this run set the flag.
    controllerVars(*form->Speech).RecognitionTimedOut = false;
    controllerVars(*form->Speech).RecognitionTimeout = c.timeoutSeconds;
    controllerVars(*form->Speech).SpeechRequest = Request::Listen;
    int listening = 0;
    // The cap of 1000 ticks turns a wait that never ends into a failed count instead of a hang.
    for (tick(); form->Speech->state() == State::Listening && listening < 1000; tick()) ++listening;
    EXPECT_EQ(listening, c.ticksListening);
    // The script goes on: with no line after it here, speaking ends.
    EXPECT_EQ(form->Speech->state(), State::Idle);
    EXPECT_TRUE(form->Speech->recognitionTimedOut());
  }
}

// With clipboard reading on, the clipboard is read on the tenth tick. New text posts Speak with
// highlighting and caret following off, and does not shorten the timer. The next tick speaks the
// text and marks it as clipboard text.
TEST_F(ControllerTest, ClipboardReaderSpeaksNewTextEveryTenthTick) {
  form->controls().CheckGetClipboard->setValue(1);
  form->clipboard = "copied";
  for (int i = 0; i < 9; ++i) tick();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Speak);
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "copied");
  EXPECT_FALSE(form->Speech->highlightWords());
  EXPECT_FALSE(controllerVars(*form->Speech).CaretFollows);
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kTickIntervalMs);  // no kick
  tick();
  EXPECT_TRUE(form->Speech->speakingClipboardText());
  EXPECT_EQ(spokenTexts(), Calls{"copied"});
}

TEST_F(ControllerTest, NewClipboardTextStopsSpeechAndEmptyTextSpeaksNothing) {
  useSapi4().speak("still speaking");
  sapi4Calls();
  form->controls().CheckGetClipboard->setValue(1);
  controllerVars(*form->Speech).LastClipboardText = "old";
  setSpeechState(*form, State::Speaking);
  form->clipboard = "";
  // A count of 9 makes this tick the reading one.
  controllerVars(*form->Speech).ClipboardTickCount = 9;
  // The read text differs from "old", so current speech is stopped even though the new text is
  // empty. Empty text posts no Speak, and the last text becomes "".
  tick();
  EXPECT_EQ(sapi4Calls(), std::vector<std::string>{"stop"});
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  EXPECT_EQ(controllerVars(*form->Speech).LastClipboardText, "");
}

TEST_F(ControllerTest, ClipboardTextWhilePausedWaitsForALaterRead) {
  form->controls().CheckGetClipboard->setValue(1);
  // While paused, the clipboard is not taken. LastClipboardText stays empty, so "new" still counts
  // as new on a later read.
  setSpeechState(*form, State::Paused);
  form->clipboard = "new";
  controllerVars(*form->Speech).ClipboardTickCount = 9;
  tick();
  EXPECT_EQ(form->Speech->state(), State::Paused);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  EXPECT_EQ(controllerVars(*form->Speech).LastClipboardText, "");
}

// The clipboard mark follows the text the speak request actually takes. Once PendingText no longer
// holds what was read, the speech is not marked as clipboard text.
TEST_F(ControllerTest, EditorTextIsNotTakenForClipboardText) {
  form->controls().CheckGetClipboard->setValue(1);
  form->clipboard = "copied";
  controllerVars(*form->Speech).ClipboardTickCount = 9;
  tick();
  ASSERT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Speak);
  controllerVars(*form->Speech).PendingText = "the user's own text";  // a speak command overwrote the request
  tick();
  EXPECT_FALSE(form->Speech->speakingClipboardText());
}

// The character picture the next tick paints; a null image when it paints none.
QImage paintedByTick(Form1& form) {
  // Clearing the picture first makes a null result mean this tick painted nothing.
  form.companions().character().PictureCharacter->setPicture(QPixmap());
  form.TimerSpeech_Timer();
  return form.companions().character().PictureCharacter->picture().toImage();
}

QImage face(bool female, Picture picture) {
  return CharacterArt::PictureOf(female, 0, picture).toImage();
}

// A hidden character is never painted. When the state goes idle after speaking, the tick paints
// the idle face and sets the rest pose. The first rest tick blinks and draws a wait of 23. The
// next tick paints the idle face again, and the following ticks paint nothing until the wait runs
// out. A draw of 0.0 then gives the shortest wait, 5.
TEST_F(ControllerTest, IdleCharacterBlinksAndRests) {
  EXPECT_TRUE(paintedByTick(*form).isNull()) << "a hidden character is not painted";
  form->companions().character().CheckShowCharacter->setValue(1);
  setSpeechState(*form, State::Speaking);
  voicesVars(form->voices()).CurrentVolume = 50;
  form->companions().character().Voice_AudioLevel(40);
  ASSERT_EQ(form->companions().character().face().pose(), 10);  // a mouth picture left by speaking
  setSpeechState(*form, State::Idle);
  EXPECT_EQ(paintedByTick(*form), face(false, Picture::Idle));
  EXPECT_EQ(form->companions().character().face().pose(), TalkingCharacter::kPoseMaleRest);

  random.push(0.5);  // 36 x 0.5 + 5 = 23
  // Both counters start at 0: the first tick at rest blinks.
  EXPECT_EQ(paintedByTick(*form), face(false, Picture::Blink));
  EXPECT_EQ(form->companions().character().face().blinkWait(), 23);
  EXPECT_EQ(paintedByTick(*form), face(false, Picture::Idle));
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(paintedByTick(*form).isNull()) << i;
  random.push(0.0);
  EXPECT_EQ(paintedByTick(*form), face(false, Picture::Blink));
  EXPECT_EQ(form->companions().character().face().blinkWait(), 5);
}

TEST_F(ControllerTest, BlinkWaitRoundsHalvesToEven) {
  // Each wait is 36 x draw + 5, rounded half to even. For example, 0.25 gives exactly 14, 0.9999
  // gives 40.9964 and rounds to 41, and 1.5/36 gives 6.5, which rounds to the even 6.
  for (auto [uniform, wait] : std::vector<std::pair<double, int>>{{0.25, 14}, {0.9999, 41}, {1.5 / 36, 6}}) {
    makeForm();
    form->companions().character().CheckShowCharacter->setValue(1);
    VoiceInfo anna;
    anna.Gender = "FEMALE";
    // Adding a voice with a female gender switches the character to the female face.
    voicesVars(form->voices()).Voices.push_back(anna);
    EXPECT_EQ(paintedByTick(*form), face(true, Picture::Idle));
    random.push(uniform);
    EXPECT_EQ(paintedByTick(*form), face(true, Picture::Blink));
    EXPECT_EQ(form->companions().character().face().blinkWait(), wait) << uniform;
  }
}

TEST_F(ControllerTest, DictationListensOnlyWhileTheControllerIsIdle) {
  // Dictation is paused while any request is pending and resumed once the controller is idle with
  // none.
  form->dictation = RecordingForm1::Dictation::Listening;
  controllerVars(*form->Speech).SpeechRequest = Request::AbortRender;  // any request pending counts as busy
  tick();
  EXPECT_EQ(form->takeCalls(), Calls{"PauseRecognition"});
  form->dictation = RecordingForm1::Dictation::Paused;
  controllerVars(*form->Speech).SpeechRequest = Request::None;
  tick();
  EXPECT_EQ(form->takeCalls(), Calls{"ResumeDictation"});
}

TEST_F(ControllerTest, PlayOverSoundEndsWhenTheControllerIsIdle) {
  const QString wav = testmain::scratchPath("play over.wav");
  QFile file(wav);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(makeSilenceWav());
  file.close();
  // The play-over sound is a silent WAV file; the controller is idle in the next tick, so that
  // tick stops the sound.
  form->scriptActions().ScriptPlayOver("\"" + wav + "\"");
  ASSERT_TRUE(form->scriptActions().playOverSound().active());
  tick();
  EXPECT_EQ(form->takeCalls(), Calls{"StopPlayOver"});
}

}  // namespace
