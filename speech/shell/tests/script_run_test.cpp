/*
 * Runs speech scripts through the controller's tick in the ScriptTest fixture and checks what is
 * spoken, which listening prompts are posted, the CALL return stack and the status text. Most
 * tests pass a script and a queue of heard phrases to speak(), whose Outcome lists spoken texts
 * and listens in the order they happened, and call useScriptForm() before each further run in the
 * same test. The wait, play and runaway tests set the controller's pending text, stop line and
 * request by hand and then tick, so they can inspect the state between ticks.
 */
#include <gtest/gtest.h>

#include "controller/sample_scripts.h"
#include "script_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

using Texts = std::vector<QString>;

// The scripts the program inserts, run as they are.
const QStringList kRecognitionSample = SampleScripts::Recognition();
const QStringList kCallSample = SampleScripts::CallRoutine();
const QStringList kRandomSample = SampleScripts::RandomSentences();
const QStringList kTimeoutSample = SampleScripts::RecognitionWithTimeout();

// Heard phrases are used up in the order the script listens, and spoken texts keep the script's
// own leading blanks; an unrecognised answer speaks "Repeat Please" and listens a second time
// before the yes branch.
TEST_F(ScriptTest, SampleScriptsRunThroughTheTick) {
  struct Row {
    const char* name;
    QStringList script;
    std::deque<QString> heard;
    Texts spoken;
    Texts listens;
  };
  const Texts yesNoOther = {" Yes, No, OTHER_WORDS"};
  // The two timeout rows differ only in what is heard: "YES" takes the answer branch, while the
  // empty phrase leads into the timeout branch.
  const std::vector<Row> rows = {
      {"recognition, no", kRecognitionSample, {"NO"}, {"        You have said No"}, yesNoOther},
      {"recognition, other words then yes",
       kRecognitionSample,
       {"OTHER_WORDS", "YES"},
       {"        Repeat Please", "        You have said Yes"},
       {yesNoOther[0], yesNoOther[0]}},
      {"call, yes", kCallSample, {"YES"}, {"    You have said Yes"}, {" Yes, No"}},
      {"call, no", kCallSample, {"NO"}, {"    You have said No"}, {" Yes, No"}},
      {"timeout, yes", kTimeoutSample, {"YES"}, {"    You have said Yes"}, {"yes, no"}},
      {"timeout, nothing heard", kTimeoutSample, {""}, {"    Timeout, sorry!"}, {"yes, no"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    useScriptForm();
    const Outcome outcome = speak(row.script, row.heard);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.spoken, row.spoken);
    EXPECT_EQ(outcome.listens, row.listens);
    // Every CALL the samples make has returned, so the return stack is empty once they finish.
    EXPECT_EQ(form->Speech->script().ReturnLineCount(), 0);
    EXPECT_EQ(statusText(), "Ready");
  }
}

// After an empty phrase, a two-second timed listening ends timed out and stores 2. A plain
// RECOGNIZE then puts the timeout back to kWaitForEver but keeps the timed-out flag, so the #IF
// TIMEOUT branch is still spoken.
TEST_F(ScriptTest, TimedListeningLastsItsSecondsInTicks) {
  speak({"#RECOGNIZE_WITH_TIMEOUT 2,yes", "after"}, {""});
  EXPECT_TRUE(form->Speech->recognitionTimedOut());
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionTimeout, 2);

  // A plain RECOGNIZE leaves the outcome of the last timed listening as it was.
  const Outcome outcome = speak({"#RECOGNIZE yes", "#IF TIMEOUT", "still timed out", "#END IF"}, {"YES"});
  EXPECT_EQ(outcome.spoken, Texts{"still timed out"});
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionTimeout, SpeechController::kWaitForEver);
}

TEST_F(ScriptTest, RandomSampleSpeaksTheDrawnCase) {
  const std::vector<std::pair<double, QString>> rows = {
      {0.0, "    Random sentence 1"}, {0.34, "    Random sentence 2"}, {0.99, "    Random sentence 3"}};
  // Each drawn value picks case int(3 * drawn + 1): 0.0 gives 1, 0.34 gives 2.02 and so case 2,
  // 0.99 gives 3.97 and so case 3.
  for (const auto& [drawn, sentence] : rows) {
    useScriptForm();
    random.push(drawn);
    EXPECT_EQ(speak(kRandomSample).spoken, Texts{sentence}) << drawn;
  }

  // With the program's own generator, seeded, the case is the one its next number picks.
  core::SystemRandom seeded;
  // Both generators get the same seed, so expected yields the numbers seeded hands the script; the
  // comparison holds only while each run of the sample draws exactly one number.
  seeded.seed(20261214);
  core::SystemRandom expected;
  expected.seed(20261214);
  // setRandom returns the source it replaces; it is put back at the end, which a failed EXPECT
  // still reaches because EXPECT does not leave the test.
  core::RandomSource* previous = core::setRandom(&seeded);
  for (int run = 0; run < 5; ++run) {
    const int chosen = static_cast<int>(3 * expected.next() + 1);
    useScriptForm();
    EXPECT_EQ(speak(kRandomSample).spoken, Texts{QString("    Random sentence %1").arg(chosen)}) << run;
  }
  core::setRandom(previous);
}

// The two AGAINs each fall through to body and DONE reaches #exit do, so body is spoken twice,
// "after" once, and three listenings are posted.
TEST_F(ScriptTest, LoopsRepeatUntilExitDo) {
  const Outcome outcome = speak({"#do", "  #RECOGNIZE again, done", "  #if recognized DONE", "    #exit do",
                                 "  #end if", "  body", "#loop", "after"},
                                {"AGAIN", "AGAIN", "DONE"});
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.spoken, (Texts{"  body", "  body", "after"}));
  EXPECT_EQ(outcome.listens.size(), 3u);
}

// "end" follows the return from OUTER; running on into the #SUB blocks after it speaks nothing
// more.
TEST_F(ScriptTest, NestedCallsReturnInnerFirst) {
  const Outcome outcome = speak({"#CALL OUTER", "end", "#SUB OUTER", "outer 1", "#CALL INNER", "outer 2",
                                 "#END SUB", "#SUB INNER", "inner", "#END SUB"});
  EXPECT_EQ(outcome.spoken, (Texts{"outer 1", "inner", "outer 2", "end"}));
}

// #STOP inside a called sub ends the whole script at once and keeps the form loaded; #close,
// recognised even with leading blanks, also ends at once but unloads the form.
TEST_F(ScriptTest, StopAndCloseEndTheScript) {
  Outcome stopped = speak({"one", "#CALL S", "#SUB S", "#STOP", "#END SUB", "two"});
  EXPECT_TRUE(stopped.finished);
  EXPECT_EQ(stopped.spoken, Texts{"one"});
  EXPECT_EQ(form->Speech->script().ReturnLineCount(), 0);  // the stop emptied the stack of the pending CALL
  EXPECT_EQ(statusText(), "Ready");
  EXPECT_FALSE(form->isUnloaded());

  useScriptForm();
  Outcome closed = speak({"one", "  #close", "two"});
  EXPECT_EQ(closed.spoken, Texts{"one"});
  EXPECT_TRUE(form->isUnloaded());
}

// Each pass of the endless #DO calls AGAIN, whose sub runs into #LOOP, until the controller shows
// one message naming #CALL. The cap of 200000 ticks makes a missing message fail the ASSERT
// instead of hanging.
TEST_F(ScriptTest, RunawayCallsStopTheScriptWithAMessage) {
  forms::ScriptedDialogs dialogs;
  // Lines are joined with CR LF as in the editor; with StopLine kToTheEnd and a Speak request
  // posted, the next tick starts the script.
  controllerVars(*form->Speech).PendingText = "#DO\r\n#CALL AGAIN\r\n#SUB AGAIN\r\n#LOOP";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  for (int i = 0; i < 200000 && dialogs.boxRequests.empty(); ++i) tick();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains("#CALL"));
  EXPECT_TRUE(runToEnd().finished);
  EXPECT_EQ(form->Speech->script().ReturnLineCount(), 0);
}

// Ten ticks, each followed by waiting up to a minute for the voice, speak "before" and reach the
// #WAIT. 2.5 seconds becomes 2, so at 1999 ms the wait still holds; one more millisecond reaches
// WaitUntil exactly and lets "after" through.
TEST_F(ScriptTest, WaitHoldsTheNextLineUntilTheClockReachesIt) {
  controllerVars(*form->Speech).PendingText = "before\r\n#WAIT 2.5\r\nafter";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  for (int i = 0; i < 10; ++i) {
    tick();
    voicesVars(form->voices()).Voice->WaitUntilDone(60000);
  }
  EXPECT_EQ(spokenTexts(), Texts{"before"});
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 1);
  EXPECT_EQ(controllerVars(*form->Speech).WaitUntil,
            clock.now() + std::chrono::seconds(2));  // 2.5 rounds half to even

  clock.advance(std::chrono::milliseconds(1999));
  tick();
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 1);
  clock.advance(std::chrono::milliseconds(1));
  const Outcome outcome = runToEnd();
  EXPECT_EQ(outcome.spoken, Texts{"after"});
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 0);
}

// The blank in the file name needs the quotes. After one tick the sound plays from a stream with
// no temporary WAV recorded; once the run ends both are gone.
TEST_F(ScriptTest, PlayedWavHoldsTheNextLineUntilItHasPlayed) {
  useScratchFolders();
  const QString wav = writeFile("bell sound.wav", makeSilenceWav());
  controllerVars(*form->Speech).PendingText = "#PLAY \"" + wav + "\"\r\nafter";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  EXPECT_TRUE(form->scriptActions().playSound().active());
  ASSERT_TRUE(form->scriptActions().playSound().stream());
  EXPECT_TRUE(form->scriptActions().playSound().temporaryWav().isEmpty());

  const Outcome outcome = runToEnd();
  EXPECT_EQ(outcome.spoken, Texts{"after"});
  EXPECT_FALSE(form->scriptActions().playSound().active());
  EXPECT_FALSE(form->scriptActions().playSound().stream());
  // The 8 kHz sound reached the voice's 22 kHz output before the spoken line.
  const double soundBytes = kSilenceSampleCount * 22050.0 / 8000.0 * 2;
  const double spokenBytes = QString("after").size() * sapi::kFakeSamplesPerCharacter * 2;
  EXPECT_NEAR(double(output->GetData().size()), soundBytes + spokenBytes, 64);
}

}  // namespace
