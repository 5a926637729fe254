// Keyword waits and dictation of the main window on the fake recognizer: what the grammar listens
// for, what a heard phrase leaves behind, and how the tick and the dictation switch drive it.
#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <recognition/fake_backend.h>
#include <sapi/engine.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "dialogs/form_asr_options.h"
#include "shell/form1.h"
#include "shell/tests/echo_chat_bot.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

// The words of each transition of the rule "NomeRegola", joined by blanks.
std::vector<std::string> keywordPaths(const recognition::ListenFor& listening) {
  // Only transitions of that one rule are collected, one path per transition, in the order the
  // backend stores states and transitions. A catch-all word such as OTHER_WORDS is not a path and
  // never appears here.
  std::vector<std::string> paths;
  for (const recognition::RuleGraph& rule : listening.rules) {
    if (rule.name != "NomeRegola") continue;
    for (const auto& transitions : rule.states) {
      for (const recognition::WordTransition& t : transitions) {
        std::string path;
        // The words are joined by single blanks, so the transition {"good", "morning"} gives "good
        // morning".
        for (const std::string& word : t.words) path += (path.empty() ? "" : " ") + word;
        paths.push_back(path);
      }
    }
  }
  return paths;
}

// Each test gets a form wired to the fake speech engine and to a fake recognizer backend with two
// recognizers, three audio inputs and one refused word. Scripted dialogs record message boxes
// instead of showing them.
class RecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    backend.recognizerTokens = {{"r1", "Engine One"}, {"r2", "Engine Two"}};
    backend.audioInputTokens = {{"in1", "A"}, {"in2", "B"}, {"in3", "C"}};
    // The backend treats this word as unknown, so tests use it to make a grammar load fail.
    backend.unknownWords = {"zzxqvw"};
    makeForm();
  }

  void makeForm() {
    form = std::make_unique<Form1>();
    loadEchoPersonality(form->companions().chatBot(), {"hello", "again"});
    // The speech timer is stopped, so the controller moves on only when a test calls tick().
    form->controls().TimerSpeech->setEnabled(false);
    voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
    voicesVars(form->voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
    voicesVars(form->voices()).PlayOverVoice = std::make_unique<sapi::SpVoice>();
    form->connectEngineEvents();
    // ListRecognizerDevices reads the token lists of the backend set here, so the backend must be
    // set first.
    form->listening().setBackend(backend);
    form->listening().ListRecognizerDevices();
  }

  // Returns 1 when the keyword grammar is loaded and listening, and 0 when any step fails or the
  // list is empty.
  int32_t listenFor(QStringList keywords) { return form->listening().LoadKeywordGrammar(keywords); }

  // The engine hears the phrase and its event is handled.
  void hear(const std::string& phrase) {
    ASSERT_TRUE(backend.hear(phrase)) << phrase;
    // Several rounds of processEvents let the queued recognition event reach the form and be
    // handled before the test checks the result.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Runs one step of the speech timer's handler directly.
  void tick() { form->TimerSpeech_Timer(); }

  recognition::FakeBackend backend;
  forms::ScriptedDialogs dialogs;
  std::unique_ptr<Form1> form;
};

// The name lists are filled only when both token lists have entries. If either one is empty,
// recognition is unavailable and both name lists stay empty.
TEST_F(RecognitionTest, ListsDescriptionsInOrderOnlyWhenBothListsHaveEntries) {
  EXPECT_TRUE(form->listening().recognitionStatus().available());
  EXPECT_EQ(form->listening().recognizerNames(), (std::vector<QString>{"Engine One", "Engine Two"}));
  EXPECT_EQ(form->listening().audioInputNames(), (std::vector<QString>{"A", "B", "C"}));

  const std::vector<recognition::Token> recognizers = backend.recognizerTokens;
  const std::vector<recognition::Token> inputs = backend.audioInputTokens;
  // The first pass has no recognizer and the second has no audio input; each pass builds a fresh
  // form from the changed backend.
  for (bool noRecognizer : {true, false}) {
    backend.recognizerTokens = noRecognizer ? std::vector<recognition::Token>{} : recognizers;
    backend.audioInputTokens = noRecognizer ? inputs : std::vector<recognition::Token>{};
    makeForm();
    EXPECT_FALSE(form->listening().recognitionStatus().available());
    EXPECT_TRUE(form->listening().recognizerNames().empty());
    EXPECT_TRUE(form->listening().audioInputNames().empty());
    std::vector<QString> names{"stale"}, inputNames{"stale"};
    int16_t index = 7, inputIndex = 7;
    // GetASROptions clears the "stale" entries passed in, so the caller never keeps old names when
    // recognition is unavailable.
    form->listening().GetASROptions(names, index, inputNames, inputIndex);
    EXPECT_TRUE(names.empty() && inputNames.empty());
  }
}

TEST_F(RecognitionTest, KeywordGrammarHoldsTrimmedLowerCaseWordsAndCatchesOtherWords) {
  // "Yes" becomes "yes" and " no " becomes "no". " other_Words " turns on the catch-all instead of
  // adding a path. "" and "   " are dropped, and "Good Morning" becomes "good morning". The result
  // is three paths.
  ASSERT_EQ(listenFor({"Yes", " no ", " other_Words ", "", "   ", "Good Morning"}), 1);
  EXPECT_EQ(keywordPaths(backend.listening()), (std::vector<std::string>{"yes", "no", "good morning"}));
  EXPECT_TRUE(form->listening().recognitionStatus().catchesOtherWords());
  EXPECT_TRUE(form->listening().recognitionStatus().listening());
  EXPECT_FALSE(form->listening().recognitionStatus().dictation());

  hear("yes");
  // A heard keyword comes back upper-cased. A phrase outside the list ("maybe") is reported as
  // OTHER_WORDS because the catch-all is on.
  EXPECT_EQ(form->Speech->recognizedText(), "YES");
  hear("good morning");
  EXPECT_EQ(form->Speech->recognizedText(), "GOOD MORNING");
  hear("maybe");
  EXPECT_EQ(form->Speech->recognizedText(), "OTHER_WORDS");
}

TEST_F(RecognitionTest, WithoutOtherWordsARejectedPhraseChangesNothing) {
  ASSERT_EQ(listenFor({"yes", "no"}), 1);
  EXPECT_FALSE(form->listening().recognitionStatus().catchesOtherWords());
  hear("maybe");
  // Without the catch-all, a rejected phrase leaves the recognized text empty.
  EXPECT_EQ(form->Speech->recognizedText(), "");
}

TEST_F(RecognitionTest, ASecondListenWhilePausedReusesTheContextWithTheNewWords) {
  ASSERT_EQ(listenFor({"yes", "no"}), 1);
  const recognition::RecoContext* first = form->listening().context();
  // Pausing empties what the backend listens for but keeps the context.
  form->listening().PauseRecognition();
  EXPECT_TRUE(form->listening().recognitionStatus().paused());
  EXPECT_TRUE(backend.listening().empty());

  // Loading while paused keeps the same context object and loads only the new words. The
  // upper-case "OTHER_WORDS" is taken as the catch-all switch as well.
  ASSERT_EQ(listenFor({"red", "green", "OTHER_WORDS"}), 1);
  EXPECT_EQ(form->listening().context(), first);
  EXPECT_TRUE(form->listening().recognitionStatus().listening());
  EXPECT_EQ(keywordPaths(backend.listening()), (std::vector<std::string>{"red", "green"}));
  hear("green");
  EXPECT_EQ(form->Speech->recognizedText(), "GREEN");
}

TEST_F(RecognitionTest, AFailingStepLeavesRecognitionOffAndAnEmptyListListensToNothingNew) {
  // The leading blank is trimmed before the word is looked up. The refusal names the word on the
  // status bar, clears the context and shuts the engine down.
  ASSERT_EQ(listenFor({"yes", " zzxqvw"}), 0);  // a word the engine does not know
  EXPECT_EQ(form->controls().StatusBar[2]->caption(),
            "Listening for keywords: 'zzxqvw' is not in the recognizer's dictionary");
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  EXPECT_FALSE(form->listening().context());
  EXPECT_FALSE(backend.engineAlive());

  // A failing engine creation also returns 0 and leaves recognition off; the failure is cleared
  // afterwards so later steps run normally.
  backend.failing = {"createEngine"};
  EXPECT_EQ(listenFor({"yes"}), 0);
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  backend.failing.clear();

  QStringList none;
  // An empty list returns 0.
  EXPECT_EQ(form->listening().LoadKeywordGrammar(none), 0);
}

TEST_F(RecognitionTest, UnavailableRecognitionRefusesEveryWaitAndSaysWhyOnTheStatusLine) {
  backend.audioInputTokens.clear();
  makeForm();
  // Asking twice returns 0 both times without any message box; the reason is shown only on the
  // status line.
  EXPECT_EQ(listenFor({"yes"}), 0);
  EXPECT_EQ(listenFor({"yes"}), 0);
  EXPECT_TRUE(dialogs.boxRequests.empty()) << "nothing waits for a click";
  EXPECT_EQ(form->controls().StatusBar[2]->caption(), "Listening for keywords: no audio input device");
  EXPECT_FALSE(backend.engineAlive());

  // Turning dictation on cannot start either, so the switch snaps back to 0.
  form->listening().CheckASR->setValue(1);  // dictation cannot start either
  EXPECT_EQ(form->listening().CheckASR->value(), 0);
  EXPECT_TRUE(form->listening().recognitionStatus().off());
}

// A line that cannot listen acts as a timeout instead of waiting for ever: a time limit still runs
// out and then the IF TIMEOUT block runs; a line without a limit goes on at once.
TEST_F(RecognitionTest, ALineThatCannotListenActsAsATimeout) {
  const struct {
    const char* name;
    bool audioInput;
  } cases[] = {{"a word the recognizer does not know", true}, {"no audio input", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.audioInput) backend.audioInputTokens.clear();
    makeForm();
    sapi::clearFakeEngineTranscript();
    // The script waits up to 2 seconds for "yes" or "zzxqvw", runs the IF TIMEOUT block that
    // speaks "no answer", then runs a RECOGNIZE with no limit, which also cannot listen, and
    // finally speaks "after".
    form->Speech->speak(
        QStringLiteral("#RECOGNIZE_WITH_TIMEOUT 2,yes,zzxqvw\r\n#IF TIMEOUT\r\nno answer\r\n"
                       "#END IF\r\n#RECOGNIZE zzxqvw\r\nafter"));
    int listeningTicks = 0;
    // The loop is capped at 1000 ticks. WaitUntilDone lets each spoken line finish, so the
    // following tick can move on to the next script line.
    for (int i = 0; i < 1000 && form->Speech->busy(); ++i) {
      tick();
      if (form->Speech->state() == State::Listening) ++listeningTicks;
      voicesVars(form->voices()).Voice->WaitUntilDone(60000);
    }
    EXPECT_FALSE(form->Speech->busy()) << "the script ended";
    // The two seconds of the limit, 10 ticks a second (the last one ends the wait).
    EXPECT_GE(listeningTicks, 19);
    EXPECT_LE(listeningTicks, 20);
    EXPECT_TRUE(form->Speech->recognitionTimedOut());
    std::vector<QString> spoken;
    for (const auto& call : sapi::fakeEngineTranscript()) spoken.push_back(call.text);
    // Only the timeout block's line and the last line are spoken.
    EXPECT_EQ(spoken, (std::vector<QString>{"no answer", "after"}));
    EXPECT_TRUE(form->controls().StatusBar[2]->caption().startsWith("Listening for keywords: "));
    EXPECT_TRUE(form->listening().recognitionStatus().off());
  }
}

TEST_F(RecognitionTest, TheChosenRecognizerAndInputAreUsedAndAnIndexOutsideTheListsIsClamped) {
  // The choice (1, 2) is reported back unchanged, and the engine built by the next listen uses the
  // second recognizer (r2) and the third input (in3).
  form->listening().SetASROptions(1, 2);
  std::vector<QString> names, inputs;
  int16_t index = 0, inputIndex = 0;
  form->listening().GetASROptions(names, index, inputs, inputIndex);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(inputIndex, 2);
  EXPECT_EQ(names, form->listening().recognizerNames());
  EXPECT_EQ(inputs, form->listening().audioInputNames());
  ASSERT_EQ(listenFor({"yes"}), 1);
  EXPECT_EQ(backend.engineRecognizer().id, "r2");
  EXPECT_EQ(backend.engineAudioInput().id, "in3");

  struct Case {
    int16_t recognizer, input;
    const char *recognizerId, *inputId;
  } cases[] = {{-1, -7, "r1", "in1"}, {5, 3, "r2", "in3"}, {2, 1, "r2", "in2"}};
  for (const Case& c : cases) {
    // Recognition is stopped first, so the next listen builds a new engine with the new choice.
    form->listening().StopRecognition();
    form->listening().SetASROptions(c.recognizer, c.input);
    ASSERT_EQ(listenFor({"yes"}), 1);
    EXPECT_EQ(backend.engineRecognizer().id, c.recognizerId) << c.recognizer;
    EXPECT_EQ(backend.engineAudioInput().id, c.inputId) << c.input;
  }
}

TEST_F(RecognitionTest, TheTickWaitsForAKeywordAndPausesRecognitionWhenOneIsHeard) {
  // Sets the controller's fields directly, so the tick starts a keyword wait with no time limit
  // and no script.
  controllerVars(*form->Speech).RecognitionKeywords = {"yes", "no"};
  controllerVars(*form->Speech).RecognitionTimeout = SpeechController::kWaitForEver;
  controllerVars(*form->Speech).SpeechRequest = Request::Listen;
  tick();
  ASSERT_EQ(form->Speech->state(), State::Listening);
  tick();
  EXPECT_EQ(form->Speech->state(), State::Listening);

  // A pause and a resume of the wait act on the context alone.
  controllerVars(*form->Speech).SpeechRequest = Request::Pause;
  // A pause empties what the backend listens for, but the status still reads listening; the resume
  // loads the same two words again.
  tick();
  EXPECT_TRUE(backend.listening().empty());
  EXPECT_TRUE(form->listening().recognitionStatus().listening());
  controllerVars(*form->Speech).SpeechRequest = Request::Resume;
  tick();
  EXPECT_EQ(keywordPaths(backend.listening()), (std::vector<std::string>{"yes", "no"}));

  hear("no");
  // The tick after a heard phrase stores it as "NO". It then leaves the controller idle and pauses
  // recognition instead of stopping it, so the engine stays alive until StopRecognition.
  tick();
  EXPECT_EQ(form->Speech->recognizedText(), "NO");
  EXPECT_EQ(form->Speech->state(), State::Idle);  // no script line follows
  EXPECT_TRUE(form->listening().recognitionStatus().paused());
  EXPECT_TRUE(backend.listening().empty());

  form->listening().StopRecognition();
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  EXPECT_FALSE(form->listening().context());
  EXPECT_FALSE(backend.engineAlive());
}

TEST_F(RecognitionTest, DictationAppendsEachPhraseAfterTheLastLine) {
  struct Case {
    const char* text;
    bool chatBot;
    const char* expected;
  } cases[] = {
      {"abc", false, "abc hello"},        {"abc ", false, "abc hello"},  {"", false, "hello"},
      {"abc\r\n", false, "abc\r\nhello"}, {"abc", true, "abc\r\nhello"}, {"", true, "hello"},
  };
  for (const Case& c : cases) {
    makeForm();
    form->controls().CheckIA->setValue(c.chatBot ? 1 : 0);
    form->controls().Text1->setText(c.text);
    form->listening().CheckASR->setValue(1);
    ASSERT_TRUE(form->listening().recognitionStatus().listening());
    ASSERT_TRUE(form->listening().recognitionStatus().dictation());
    hear("hello");
    EXPECT_EQ(form->controls().Text1->text(), c.expected) << c.text << c.chatBot;
    // The caret is left at the end of the text.
    EXPECT_EQ(form->controls().Text1->SelStart(), form->controls().Text1->Length());
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, c.chatBot ? Request::Speak : Request::None);
    EXPECT_EQ(controllerVars(*form->Speech).PendingText, c.chatBot ? "Answer to hello?" : "");
  }
}

TEST_F(RecognitionTest, ADictatedPhraseStopsTheAnswerBeingSpokenAndPostsTheNewOne) {
  form->controls().CheckIA->setValue(1);
  form->listening().CheckASR->setValue(1);
  // The state is forced to Speaking to stand for an answer in progress. The dictated phrase stops
  // it (the state becomes Idle), posts the new answer and asks for it to be spoken to the end.
  setSpeechState(*form, State::Speaking);  // an earlier answer is being spoken
  hear("again");
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Speak);
  EXPECT_EQ(controllerVars(*form->Speech).PendingText, "Answer to again?");
  EXPECT_EQ(controllerVars(*form->Speech).StopLine, SpeechController::kToTheEnd);
}

TEST_F(RecognitionTest, DictationListensOnlyWhileTheControllerIsIdle) {
  form->listening().CheckASR->setValue(1);
  ASSERT_TRUE(backend.listening().dictation);
  // Any pending request pauses dictation for that tick; the next tick, with no request, resumes
  // it.
  controllerVars(*form->Speech).SpeechRequest = Request::Pause;  // any request, taken or not
  tick();
  EXPECT_TRUE(form->listening().recognitionStatus().paused());
  EXPECT_FALSE(backend.listening().dictation);
  tick();
  EXPECT_TRUE(form->listening().recognitionStatus().listening());
  EXPECT_TRUE(backend.listening().dictation);

  // A keyword wait replaces the dictation context; the switch stays on.
  ASSERT_EQ(listenFor({"yes"}), 1);
  EXPECT_FALSE(form->listening().recognitionStatus().dictation());
  EXPECT_FALSE(backend.listening().dictation);
  EXPECT_EQ(form->listening().CheckASR->value(), 1);

  // Unchecking the switch stops recognition and shuts the engine down.
  form->listening().CheckASR->setValue(0);
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  EXPECT_FALSE(backend.engineAlive());
}

TEST_F(RecognitionTest, DictationThatCannotStartUnchecksTheSwitch) {
  // When loading dictation fails, the switch unchecks itself and no context is left.
  backend.failing = {"loadDictation"};
  form->listening().CheckASR->setValue(1);
  EXPECT_EQ(form->listening().CheckASR->value(), 0);
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  EXPECT_FALSE(form->listening().context());
}

TEST_F(RecognitionTest, TheOptionsItemStopsDictationAndTheDialogSetsTheChoice) {
  form->listening().CheckASR->setValue(1);
  ASSERT_TRUE(form->listening().recognitionStatus().listening());
  bool shown = false;
  // The zero-delay timer runs only once the dialog's own event loop is running. It finds the
  // dialog among the top-level windows and skips unloaded ones. It then checks that the dialog
  // lists 2 recognizers and 3 inputs, picks the second and third, and clicks OK.
  QTimer::singleShot(0, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<FormASROptions*>(window);
      if (!dialog || dialog->isUnloaded()) continue;
      shown = true;
      EXPECT_EQ(dialog->ComboRecognitionEngine.listCount(), 2);
      EXPECT_EQ(dialog->ComboRecognitionInputDevice.listCount(), 3);
      dialog->ComboRecognitionEngine.setListIndex(1);
      dialog->ComboRecognitionInputDevice.setListIndex(2);
      dialog->CommandOK.onClick();
    }
  });
  // The menu item stops dictation before the dialog opens, so afterwards recognition is off, the
  // switch is 0 and the engine is gone, while the indices chosen in the dialog are kept.
  form->controls().menuASROptions->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(form->listening().recognitionStatus().off());
  EXPECT_EQ(form->listening().CheckASR->value(), 0);
  EXPECT_FALSE(backend.engineAlive());
  EXPECT_EQ(form->listening().recognitionStatus().recognizerIndex(), 1);
  EXPECT_EQ(form->listening().recognitionStatus().audioInputIndex(), 2);
}

}  // namespace
