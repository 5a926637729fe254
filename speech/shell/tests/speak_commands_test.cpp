/*
 * Tests the editor's speak commands against the speech controller in the ControllerTest fixture:
 * which request each handler posts and which state it leaves in each of the six controller states,
 * which text and line range it hands over, and how caret tracking and word highlighting are set.
 * prepare() loads a three-line text with the caret inside "second" and speaking on Enter switched
 * on; makeForm() followed by prepare() resets the form between cases. Posted requests are read
 * from the controller's variables before tick() carries them out.
 */
#include <gtest/gtest.h>

#include <array>

#include "controller_fixture.h"
#include "shell/tests/echo_chat_bot.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

// The request a handler should leave posted and the controller state it should leave.
struct Outcome {
  Request request;
  State state;
};

// kicks tells whether the handler sets the speech timer to the kick interval rather than leaving
// the normal tick interval.
struct HandlerRow {
  const char* handler;
  std::function<void(RecordingForm1&)> run;
  bool kicks;
  std::array<Outcome, 6> byState;  // by state, in the order of State
};

class SpeakCommandsTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    prepare();
  }

  // The editor holds three lines, the caret inside the second one ("se|cond").
  void prepare() {
    form->controls().Text1->setText("first\r\nsecond\r\nthird");
    // "first\r\n" is 7 characters, so 7 starts "second" and 9 falls after "se".
    form->controls().Text1->setSelStart(9);
    form->controls().CheckSpeechLineOnPressEnter->setValue(1);
  }

  void pressEnter() {
    // 13 is the carriage return; the key is passed by reference so the handler could change it.
    int key = 13;
    form->Text1_KeyPress(key);
    EXPECT_EQ(key, 13);  // the editor still gets its line break
  }
};

TEST_F(SpeakCommandsTest, EachHandlerInEachState) {
  // Outcomes by state: idle, speaking, paused, paused listening, rendering, listening.
  const auto unchanged = [](State state) { return Outcome{Request::None, state}; };
  const Outcome idle = unchanged(State::Idle), speaking = unchanged(State::Speaking);
  const Outcome paused = unchanged(State::Paused), pausedListening = unchanged(State::PausedListening);
  const Outcome rendering = unchanged(State::Rendering), listening = unchanged(State::Listening);
  const auto posts = [](Request request, const Outcome& in) { return Outcome{request, in.state}; };
  const Outcome speak = posts(Request::Speak, idle);
  // Stop posts Request::Stop and leaves the state as it was; stopThenSpeak shows handlers that,
  // when speaking, stop at once and post Speak from Idle, and do nothing while paused, rendering
  // or listening.
  const auto stop = [&](const Outcome& in) { return posts(Request::Stop, in); };
  // Handlers that stop speech at once and go on as when idle.
  const std::array<Outcome, 6> stopThenSpeak = {speak, speak, paused, pausedListening, rendering, listening};
  // clang-format off
  const std::vector<HandlerRow> rows = {
      {"Speak", [](RecordingForm1& f) { f.SpeakButton_Click(); }, true, {speak, stop(speaking), stop(paused), stop(pausedListening), rendering, stop(listening)}},
      {"Pause/Resume", [](RecordingForm1& f) { f.CommandPauseResume_Click(); }, true, {idle, posts(Request::Pause, speaking), posts(Request::Resume, paused), posts(Request::Resume, pausedListening), rendering, posts(Request::Pause, listening)}},
      {"Speak from cursor", [](RecordingForm1& f) { f.CommandSpeakFromThisLine_Click(); }, true, {speak, stop(speaking), paused, pausedListening, rendering, listening}},
      {"Speak next line", [](RecordingForm1& f) { f.CommandSpeakNextLine_Click(); }, true, stopThenSpeak},
      {"Speak previous line", [](RecordingForm1& f) { f.CommandSpeakPrevLine_Click(); }, true, stopThenSpeak},
      {"Speak current line", [](RecordingForm1& f) { f.CommandSpeakCurrentLine_Click(); }, true, stopThenSpeak},
      {"Speak from here", [](RecordingForm1& f) { f.menuSpeakFromHere_Click(); }, true, stopThenSpeak},
      {"Speak selected", [](RecordingForm1& f) { f.menuSpeakSelected_Click(); }, true, stopThenSpeak},
      {"Enter", [this](RecordingForm1&) { pressEnter(); }, false, stopThenSpeak},
  };
  // clang-format on
  for (const auto& row : rows) {
    // The state number doubles as the index into byState, which holds only while byState follows
    // the order of State.
    for (int32_t number = 0; number < static_cast<int32_t>(row.byState.size()); ++number) {
      const State state = static_cast<State>(number);
      SCOPED_TRACE(std::string(row.handler) + " in state " + std::to_string(number));
      makeForm();
      prepare();
      sapi4::FakeEngineControl& engine = useSapi4();
      // The engine is given something to say so the Speaking state matches a voice that is really
      // busy.
      if (state == State::Speaking) engine.speak("speaking");
      setSpeechState(*form, state);
      row.run(*form);
      EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, row.byState[number].request);
      EXPECT_EQ(form->Speech->state(), row.byState[number].state);
      // Stopping the older engine raises its end of speech, which kicks the tick by itself.
      if (state != State::Speaking || row.kicks) {
        EXPECT_EQ(form->controls().TimerSpeech->interval(), row.kicks ? kKickIntervalMs : kTickIntervalMs);
      }
    }
  }
}

TEST_F(SpeakCommandsTest, SpeakTakesTheWholeTextAndFollowsTracking) {
  controllerVars(*form->Speech).CaretLineOffset = 7;
  form->SpeakButton_Click();
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "first\r\nsecond\r\nthird");
  EXPECT_EQ(controllerVars(*form->Speech).StopLine, SpeechController::kToTheEnd);
  EXPECT_EQ(controllerVars(*form->Speech).StartLine, 0);
  EXPECT_TRUE(form->Speech->highlightWords());
  EXPECT_FALSE(controllerVars(*form->Speech).CaretFollows);
  EXPECT_EQ(controllerVars(*form->Speech).CaretLineOffset, 7);  // left alone without tracking

  form->controls().CheckTracking->setValue(1);
  form->SpeakButton_Click();
  EXPECT_TRUE(controllerVars(*form->Speech).CaretFollows);
  EXPECT_EQ(controllerVars(*form->Speech).CaretLineOffset, 1);
}

TEST_F(SpeakCommandsTest, SpeakWhileSpeakingStopsAtTheLineBeingSpoken) {
  form->controls().CheckTracking->setValue(1);
  form->SpeakButton_Click();
  tick();
  EXPECT_EQ(form->controls().SpeakButton->caption(), "&Stop");
  form->controls().Text1->setSelStart(0);
  form->SpeakButton_Click();  // CurrentLine is 1: line 0 is being spoken
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Stop);
  tick();
  EXPECT_EQ(form->controls().Text1->SelStart(), 0);
  EXPECT_EQ(form->controls().SpeakButton->caption(), "&Speak");
  EXPECT_EQ(form->Speech->state(), State::Idle);
}

TEST_F(SpeakCommandsTest, FromCursorStartsAtTheCaretLine) {
  form->controls().CheckTracking->setValue(1);
  form->CommandSpeakFromThisLine_Click();
  EXPECT_EQ(controllerVars(*form->Speech).StartLine, 1);
  EXPECT_EQ(controllerVars(*form->Speech).StopLine, SpeechController::kToTheEnd);
  EXPECT_EQ(controllerVars(*form->Speech).CaretLineOffset, 1);
  EXPECT_TRUE(form->Speech->highlightWords());
  tick();
  EXPECT_EQ(spokenTexts(), std::vector<QString>{"second"});
}

// Each command speaks the single line [line, line + 1) and moves the caret to that line's start;
// next on the last line and previous on the first line speak the same line again.
TEST_F(SpeakCommandsTest, SingleLineCommandsSpeakOneLineAndStopAtTheEnds) {
  struct Case {
    const char* name;
    int caret;
    void (Form1::*click)();
    int32_t line;
  };
  const std::vector<Case> cases = {
      {"next", 9, &Form1::CommandSpeakNextLine_Click, 2},
      {"next on the last line repeats it", 16, &Form1::CommandSpeakNextLine_Click, 2},
      {"previous", 9, &Form1::CommandSpeakPrevLine_Click, 0},
      {"previous on the first line repeats it", 2, &Form1::CommandSpeakPrevLine_Click, 0},
      {"current", 9, &Form1::CommandSpeakCurrentLine_Click, 1},
  };
  // Line starts of "first\r\nsecond\r\nthird": 0, then 0 + 7, then 7 + 8 = 15.
  const int32_t lineStarts[] = {0, 7, 15};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    prepare();
    form->controls().CheckTracking->setValue(1);
    form->controls().Text1->setSelStart(c.caret);
    (form.get()->*c.click)();
    EXPECT_EQ(controllerVars(*form->Speech).StartLine, c.line);
    EXPECT_EQ(controllerVars(*form->Speech).StopLine, c.line + 1);
    EXPECT_EQ(form->controls().Text1->SelStart(), lineStarts[c.line]);
    EXPECT_EQ(controllerVars(*form->Speech).CaretLineOffset, 0);
    EXPECT_TRUE(form->Speech->highlightWords());
  }
}

TEST_F(SpeakCommandsTest, CurrentLineWhileSpeakingStopsAndSpeaksTheCaretLine) {
  form->SpeakButton_Click();
  tick();
  spokenTexts();
  useSapi4().speak("busy");  // keep the controller speaking
  form->controls().Text1->setSelStart(17);
  form->CommandSpeakCurrentLine_Click();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Speak);
  EXPECT_EQ(controllerVars(*form->Speech).StartLine, 2);
  EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);  // the stop emptied the queue first
}

// The start column is the caret's offset in its line, 9 - 7 = 2, so speech begins at "cond" and
// then goes on to "third", with no word highlighting and the caret left in place.
TEST_F(SpeakCommandsTest, SpeakFromHereStartsAtTheCaretWithoutSelectingWords) {
  form->controls().CheckTracking->setValue(1);
  form->menuSpeakFromHere_Click();
  EXPECT_EQ(controllerVars(*form->Speech).StartLine, 1);
  EXPECT_EQ(controllerVars(*form->Speech).StartColumn, 2);
  EXPECT_FALSE(form->Speech->highlightWords());
  EXPECT_FALSE(controllerVars(*form->Speech).CaretFollows);
  tick();
  finishSpeaking();
  tick();
  tick();
  EXPECT_EQ(spokenTexts(), (std::vector<QString>{"cond", "third"}));
}

// Start 7 with length 3 gives "sec"; an empty selection posts an empty text, and the tick then
// speaks nothing and stays Idle.
TEST_F(SpeakCommandsTest, SpeakSelectedTakesTheSelectionOnly) {
  form->controls().Text1->setSelStart(7);
  form->controls().Text1->setSelLength(3);
  form->menuSpeakSelected_Click();
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "sec");
  EXPECT_FALSE(form->Speech->highlightWords());

  form->controls().Text1->setSelLength(0);
  form->menuSpeakSelected_Click();
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "");
  tick();
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_TRUE(spokenTexts().empty());
}

// Enter speaks the line the caret ends, trimmed of tabs and blanks, but nothing when the caret
// stands at the start of a line or of the text; a # line is held back unless it starts with the
// upper-case #VOICE keyword, which is passed on as written.
TEST_F(SpeakCommandsTest, EnterSpeaksTheCaretLineUnlessItIsAScriptLine) {
  struct Case {
    const char* name;
    QString text;
    int caret;
    Request request;
    QString pending;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"whole line, tabs and blanks trimmed", "one\r\n\t two words \r\nthree", 9,  Request::Speak, "two words"},
      {"caret at the start of a line",        "one\r\ntwo",                      5,  Request::None,  ""},
      {"caret at the start of the text",      "one",                             0,  Request::None,  ""},
      {"last line",                           "one\r\ntwo",                      8,  Request::Speak, "two"},
      {"script line",                         "#WAIT 3",                         7,  Request::None,  ""},
      {"voice change",                        "#VOICE Anna",                     11, Request::Speak, "#VOICE Anna"},
      {"voice keyword in lower case",         "#voice Anna",                     11, Request::None,  ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    prepare();
    form->controls().Text1->setText(c.text);
    form->controls().Text1->setSelStart(c.caret);
    pressEnter();
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, c.request);
    EXPECT_EQ(controllerVars(*form->Speech).PendingText, c.pending);
    if (c.request == Request::Speak) {
      EXPECT_EQ(controllerVars(*form->Speech).StopLine, SpeechController::kToTheEnd);
      EXPECT_FALSE(form->Speech->highlightWords());
      EXPECT_FALSE(controllerVars(*form->Speech).CaretFollows);
    }
  }
}

// With speaking on Enter off, nothing is posted unless the chat bot box is both on and enabled;
// then the bot's answer to the caret line is spoken, and any key other than Enter posts nothing.
TEST_F(SpeakCommandsTest, EnterNeedsAnOptionAndTheChatBotAnswersWhenItIsOn) {
  form->controls().CheckSpeechLineOnPressEnter->setValue(0);
  pressEnter();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);

  form->controls().CheckIA->setValue(1);
  form->controls().CheckIA->setEnabled(false);
  pressEnter();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);

  form->controls().CheckIA->setEnabled(true);
  loadEchoPersonality(form->companions().chatBot(), {"second"});
  pressEnter();
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "Answer to second?");

  int other = 'a';
  controllerVars(*form->Speech).SpeechRequest = Request::None;
  form->Text1_KeyPress(other);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
}

}  // namespace
