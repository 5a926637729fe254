/*
 * Drives ScriptInterpreter through whole scripts with a harness that supplies the flow state it
 * asks for and records every action it requests. The interpreter holds references to the harness's
 * line queue and current index and moves the index itself for jumps. The harness speaks plain
 * lines, hands over one scripted answer after each listening and stops once a request is posted. A
 * fixture swaps the global random source for a fake one around each test, so RANDOM blocks pick
 * known cases.
 */
#include "controller/script_interpreter.h"

#include "controller/sample_scripts.h"

#include <audio/audio_format.h>
#include <core/random.h>
#include <gtest/gtest.h>
#include <sapi/engine.h>
#include <sapi/stream.h>
#include <sapi/voice.h>

#include <functional>

#include <QStringList>
#include <map>

namespace {

// Runs a script the way the tick does: a "#" line goes to the interpreter, any other line is spoken,
// the line index then moves on by one; a stop or close request ends the run.
class ScriptRun : public ScriptFlow, public ScriptActions {
 public:
  // Fills the queue directly instead of through split, so each script line is exactly one entry,
  // whatever its length.
  explicit ScriptRun(QStringList lines) {
    queue.Lines = lines;
    queue.LineCount = static_cast<int32_t>(lines.size());
  }

  // maxSteps bounds scripts that never end. The index always moves on by one after the interpreter
  // returns, so a jump must leave it on the line before the next one to run; the endless test
  // shows LOOP leaving it on its DO.
  QStringList run(int32_t maxSteps = 10000) {
    for (int32_t step = 0; step < maxSteps && currentLine < queue.LineCount && request == Request::None;
         ++step) {
      const QString line = queue.Lines[currentLine];
      if (line.trimmed().startsWith(QLatin1Char('#'))) {
        interpreter.ExecuteKeywordLine(line);
      } else {
        spoken << line.trimmed();
        if (speaker) speaker(line);
      }
      ++currentLine;
      // An answer is handed over only after a RECOGNIZE call set pendingListen, so the line right
      // after a listening already sees it; once the answers run out, recognized keeps its last
      // value.
      if (!answers.isEmpty() && pendingListen) {
        recognized = answers.takeFirst();
        pendingListen = false;
      }
    }
    return spoken;
  }

  // These flow queries read plain fields that each test sets before running.
  State speechState() const override { return state; }
  bool olderEngineInUse() const override { return olderEngine; }
  QString recognizedText() const override { return recognized; }
  bool recognitionTimedOut() const override { return timedOut; }
  void postRequest(Request r) override { request = r; }
  void scriptError(const QString& message) override { errors << message; }
  void scriptLineSkipped(const QString& line, const QString& why) override { skipped << line + ": " + why; }
  void ScriptVoice(const QString& a) override { actions << "VOICE " + a; }
  void ScriptPlayOver(const QString& a) override { actions << "PLAYOVER " + a; }
  void ScriptEndPlayOver() override { actions << "ENDPLAYOVER"; }
  void ScriptPlay(const QString& a) override { actions << "PLAY " + a; }
  void ScriptBreak() override { actions << "BREAK"; }
  void ScriptWait(const QString& a) override { actions << "WAIT " + a; }
  // The argument arrives with its leading blank, so none is added after the keyword, as the
  // expected "RECOGNIZE Yes, No, OTHER_WORDS" shows.
  void ScriptRecognizeWithTimeout(const QString& a) override {
    actions << "RECOGNIZE_WITH_TIMEOUT" + a;
    pendingListen = true;
  }
  void ScriptRecognize(const QString& a) override {
    actions << "RECOGNIZE" + a;
    pendingListen = true;
  }
  void ScriptExecute(const QString& a) override { actions << "EXECUTE " + a; }
  void ScriptOpen(const QString& a) override { actions << "OPEN " + a; }

  // queue and currentLine must stay declared before interpreter, which takes references to them
  // and is built in declaration order.
  LineQueue queue;
  int32_t currentLine = 0;
  ScriptInterpreter interpreter{queue, currentLine, *this, *this};
  State state = State::Idle;
  bool olderEngine = false;
  QString recognized;
  bool timedOut = false;
  Request request = Request::None;
  QStringList answers;  // what each listening hears, in order
  bool pendingListen = false;
  QStringList spoken, actions, errors, skipped;
  std::function<void(const QString&)> speaker;  // also hands each spoken line to an engine
};

class ScriptInterpreterTest : public ::testing::Test {
 protected:
  // setRandom returns the source it replaces; TearDown puts that source back even when an ASSERT
  // ends a test early.
  void SetUp() override { previous_ = core::setRandom(&random_); }
  void TearDown() override { core::setRandom(previous_); }
  core::FakeRandom random_;
  core::RandomSource* previous_ = nullptr;
};

// The ready-made recognition script, with a line after it.
const QStringList kRecognitionSample = SampleScripts::Recognition() << "Done";

TEST_F(ScriptInterpreterTest, RecognitionSampleLoopsUntilAWordIsHeard) {
  struct Case {
    QStringList answers;
    QStringList spoken;
  };
  const std::vector<Case> cases = {
      {{"NO"}, {"You have said No", "Done"}},
      {{"YES"}, {"You have said Yes", "Done"}},
      {{"OTHER_WORDS", "OTHER_WORDS", "YES"},
       {"Repeat Please", "Repeat Please", "You have said Yes", "Done"}},
  };
  for (const Case& c : cases) {
    ScriptRun run(kRecognitionSample);
    run.answers = c.answers;
    EXPECT_EQ(run.run(), c.spoken) << c.answers.join(",").toStdString();
    // Each listening takes exactly one answer, so there are as many actions as answers: every
    // OTHER_WORDS pass says Repeat Please and listens again.
    EXPECT_EQ(run.actions.size(), c.answers.size());
    EXPECT_EQ(run.actions.value(0), "RECOGNIZE Yes, No, OTHER_WORDS");
  }
}

TEST_F(ScriptInterpreterTest, OnlyTheChosenLinesReachTheSpeechEngine) {
  sapi::selectEngine(sapi::EngineKind::Fake);
  sapi::clearFakeEngineTranscript();
  sapi::SpVoice voice;
  auto memory = std::make_shared<sapi::SpMemoryStream>();
  memory->Format.Type = audio::kFormat22kHz16BitMono;
  ASSERT_TRUE(voice.setAudioOutputStream(memory));

  QStringList script = kRecognitionSample;
  script << "#RANDOM"
         << "#CASE"
         << "first"
         << "#CASE"
         << "second"
         << "#END RANDOM";
  random_.push(0.5);
  ScriptRun run(script);
  run.answers = {"OTHER_WORDS", "NO"};
  run.speaker = [&](const QString& line) { voice.Speak(line.trimmed()); };
  run.run();

  QStringList engineTexts;
  for (const sapi::FakeEngineCall& call : sapi::fakeEngineTranscript()) engineTexts << call.text;
  // The fake engine's transcript holds only the plain lines the flow chose and none of the #
  // lines; with two cases, the draw 0.5 picks the second.
  EXPECT_EQ(engineTexts, (QStringList{"Repeat Please", "You have said No", "Done", "second"}));
}

TEST_F(ScriptInterpreterTest, KeywordsMatchAsPrefixInAnyCaseAndArgumentsKeepTheirCase) {
  ScriptRun run({"  #voice Anna Maria ", "#PlayOver /tmp/Bell.wav", "#ENDPLAYOVER", "#play Song.MP3",
                 "#break", "#Wait 2", "#EXECUTE gedit \"My File.txt\"", "#open /Home/Notes.TXT",
                 "#nothing here", "#DOWN the road", "#", "after"});
  EXPECT_EQ(run.run(), QStringList{"after"});
  // Arguments keep their case but lose surrounding blanks ("  #voice Anna Maria " gives "VOICE
  // Anna Maria"); the last three # lines give neither an action nor speech.
  EXPECT_EQ(run.actions,
            (QStringList{"VOICE Anna Maria", "PLAYOVER /tmp/Bell.wav", "ENDPLAYOVER", "PLAY Song.MP3",
                         "BREAK", "WAIT 2", "EXECUTE gedit \"My File.txt\"", "OPEN /Home/Notes.TXT"}));
}

TEST_F(ScriptInterpreterTest, LoopsNestAndExitDoLeavesOnlyTheInnerLoop) {
  // The outer loop runs twice: its second pass ends with a STOP.
  ScriptRun run({"#DO", "outer", "  #do", "  inner", "  #EXIT DO", "  never", "  #LOOP", "#IF RECOGNIZED X",
                 "#STOP", "#END IF", "#CALL MARK", "#LOOP", "#SUB MARK", "#RECOGNIZE X", "#END SUB"});
  // EXIT DO jumps past the inner LOOP. The first IF fails because nothing has been heard yet, and
  // the CALL runs MARK, whose RECOGNIZE takes X. END SUB returns to the outer LOOP, and on the
  // second pass IF RECOGNIZED X holds, so STOP ends the run.
  run.answers = {"X"};
  EXPECT_EQ(run.run(), (QStringList{"outer", "inner", "outer", "inner"}));
  EXPECT_EQ(run.request, Request::Stop);

  // A LOOP with no DO before it and an EXIT DO with no LOOP after it are both passed over.
  ScriptRun noDo({"a", "#LOOP", "b"});
  EXPECT_EQ(noDo.run(), (QStringList{"a", "b"}));

  ScriptRun noLoop({"a", "#EXIT DO", "b"});
  EXPECT_EQ(noLoop.run(), (QStringList{"a", "b"}));

  ScriptRun endless({"#DO", "again", "#LOOP", "never"});
  EXPECT_EQ(endless.run(30).size(), 15);  // each pass: the spoken line, then LOOP
}

TEST_F(ScriptInterpreterTest, ConditionsRunOrSkipTheirBlock) {
  const QStringList script = {"#IF RECOGNIZED Yes, No",
                              "  #IF RECOGNIZED maybe",
                              "  inner",
                              "  #END IF",
                              "  yes or no",
                              "#END IF",
                              "#IF TIMEOUT",
                              "  #IF RECOGNIZED z",
                              "  #END IF",
                              "  timed out",
                              "#END IF",
                              "end"};
  struct Case {
    QString recognized;
    bool timedOut;
    bool olderEngine;
    QStringList spoken;
  };
  // Matching ignores case ("NO" matches No). A false IF skips to its own END IF, past nested ones,
  // so with MAYBE the inner block is never reached. With the older engine every block runs,
  // whatever was heard.
  const std::vector<Case> cases = {
      {"NO", false, false, {"yes or no", "end"}},
      {"YES", true, false, {"yes or no", "timed out", "end"}},
      {"MAYBE", false, false, {"end"}},
      {"", false, false, {"end"}},
      {"", false, true, {"inner", "yes or no", "timed out", "end"}},
  };
  for (const Case& c : cases) {
    ScriptRun run(script);
    run.recognized = c.recognized;
    run.timedOut = c.timedOut;
    run.olderEngine = c.olderEngine;
    EXPECT_EQ(run.run(), c.spoken) << c.recognized.toStdString();
  }

  // Without an END IF, a false condition skips nothing: A was not heard, yet both lines are
  // spoken.
  ScriptRun noEndIf({"#IF RECOGNIZED A", "runs", "#IF TIMEOUT", "runs too"});
  EXPECT_EQ(noEndIf.run(), (QStringList{"runs", "runs too"}));
}

TEST_F(ScriptInterpreterTest, SubroutinesReturnToTheirCallAndAreSkippedInTheFlow) {
  ScriptRun run({"#CALL Outer", "back", "#SUB outer", "o1", "#CALL INNER", "o2", "#END SUB", "#SUB INNER",
                 "i", "#END SUB", "#END SUB", "end"});
  // Names match in any case. After back, the flow meets both SUBs and skips each to its END SUB;
  // the third END SUB, with no return line pending, just goes on to end.
  EXPECT_EQ(run.run(), (QStringList{"o1", "i", "o2", "back", "end"}));
  EXPECT_EQ(run.interpreter.ReturnLineCount(), 0);

  // The call routine sample: the body is spoken once when YES is heard, never when NO is.
  const QStringList sample = {"#RECOGNIZE Yes, No", "#IF RECOGNIZED Yes", "#CALL YES", "#END IF",
                              "#SUB YES",           "I heard yes",        "#END SUB"};
  for (const auto& [answer, spoken] :
       std::vector<std::pair<QString, QStringList>>{{"YES", {"I heard yes"}}, {"NO", {}}}) {
    ScriptRun s(sample);
    s.answers = {answer};
    EXPECT_EQ(s.run(), spoken) << answer.toStdString();
  }

  // A CALL looks only forward for its SUB, so the SUB above it is skipped in the flow and the call
  // is reported; a SUB with no END SUB is not skipped.
  ScriptRun above({"#SUB A", "body", "#END SUB", "#CALL A", "end"});
  EXPECT_EQ(above.run(), (QStringList{"end"}));
  EXPECT_EQ(above.skipped, QStringList{"#CALL A: no #SUB of this name follows"});
  ScriptRun noSubEnd({"#SUB A", "body"});
  EXPECT_EQ(noSubEnd.run(), (QStringList{"body"}));
}

TEST_F(ScriptInterpreterTest, RunawayRecursionStopsTheScriptWithAMessage) {
  // The subroutine's LOOP leaves it for the DO above, so every pass calls it again unreturned.
  ScriptRun run({"#DO", "#CALL AGAIN", "#SUB AGAIN", "#LOOP", "never"});
  // Each pass pushes a return line that no END SUB pops, until the stack reaches kMaxReturnLines;
  // then one error naming #CALL is reported and a stop is requested before any line is spoken.
  run.run(200000);
  EXPECT_EQ(run.request, Request::Stop);
  EXPECT_EQ(run.interpreter.ReturnLineCount(), ScriptInterpreter::kMaxReturnLines);
  ASSERT_EQ(run.errors.size(), 1);
  EXPECT_TRUE(run.errors[0].contains("#CALL"));
  EXPECT_TRUE(run.spoken.isEmpty());

  // A stop empties the stack: a later END SUB just goes on.
  run.interpreter.ClearReturnLines();
  EXPECT_EQ(run.interpreter.ReturnLineCount(), 0);
  EXPECT_TRUE(run.interpreter.ReturnLines().empty());
  ScriptRun after({"#END SUB", "on"});
  EXPECT_EQ(after.run(), QStringList{"on"});
}

TEST_F(ScriptInterpreterTest, RandomRunsExactlyOneCase) {
  const QStringList script = {"#RANDOM", "never",  "#CASE",       "one",   "#CASE", "two",         "#RANDOM",
                              "#CASE",   "nested", "#END RANDOM", "#CASE", "three", "#END RANDOM", "end"};
  struct Case {
    double r;
    QStringList spoken;
  };
  // With three top-level cases, 0.0 picks the first, 0.34 the second and 0.67 the third. The text
  // before the first CASE is never spoken, and the nested RANDOM's CASE and END RANDOM do not end
  // the outer block.
  const std::vector<Case> cases = {
      {0.0, {"one", "end"}},
      {0.34, {"two", "nested", "end"}},
      {0.67, {"three", "end"}},
      {0.99999999, {"three", "end"}},  // would round to a fourth case in single precision
  };
  for (const Case& c : cases) {
    core::FakeRandom draws{c.r};  // then 0 for the nested RANDOM
    core::setRandom(&draws);
    ScriptRun run(script);
    EXPECT_EQ(run.run(), c.spoken) << c.r;
    // The fixture's source is put back before draws goes out of scope, so no destroyed source
    // stays installed.
    core::setRandom(&random_);
  }

  // A RANDOM with no CASE skips to its END RANDOM; one with no END RANDOM does nothing, so every
  // line is spoken.
  ScriptRun noCase({"#RANDOM", "never", "#END RANDOM", "end"});
  EXPECT_EQ(noCase.run(), QStringList{"end"});
  ScriptRun noEnd({"#RANDOM", "a", "#CASE", "b"});
  EXPECT_EQ(noEnd.run(), (QStringList{"a", "b"}));
}

TEST_F(ScriptInterpreterTest, RandomChoosesCasesWithEqualChanceFromASeededGenerator) {
  core::SystemRandom seeded;
  seeded.seed(42);
  core::setRandom(&seeded);
  const QStringList script = {"#RANDOM", "#CASE", "a", "#CASE", "b", "#CASE", "c", "#END RANDOM"};
  std::map<QString, int> counts;
  for (int i = 0; i < 3000; ++i) {
    ScriptRun run(script);
    const QStringList spoken = run.run();
    ASSERT_EQ(spoken.size(), 1);
    ++counts[spoken[0]];
  }
  core::setRandom(&random_);
  // 3000 draws over three cases give about 1000 each; the bounds allow 150 either way.
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_GT(counts[name], 850) << name;
    EXPECT_LT(counts[name], 1150) << name;
  }
}

// A mistyped keyword is skipped and reported, also while rendering; "#" with a blank or a sign
// after it, and END RANDOM reached in the flow, are silent comments.
TEST_F(ScriptInterpreterTest, UnknownKeywordsAreReportedAndCommentsAreNot) {
  for (const State state : {State::Speaking, State::Rendering}) {
    ScriptRun run({"#PALY jingle.wav", "# a comment", "#-- rule", "#END RANDOM", "  #nothing here", "said"});
    run.state = state;
    EXPECT_EQ(run.run(), QStringList{"said"});
    // Unknown keywords are reported both while speaking and while rendering, with the line's
    // surrounding blanks trimmed in the report.
    EXPECT_EQ(run.skipped,
              (QStringList{"#PALY jingle.wav: no such keyword", "#nothing here: no such keyword"}));
    EXPECT_TRUE(run.actions.isEmpty());
  }
}

TEST_F(ScriptInterpreterTest, StopAndCloseAreRequestsToTheTick) {
  for (const auto& [line, request] :
       std::vector<std::pair<QString, Request>>{{"#STOP", Request::Stop}, {"  #close", Request::Close}}) {
    ScriptRun run({"a", line, "b"});
    // The request is posted and the run loop stops before the next line, so b is never spoken; the
    // keyword also matches in lowercase after leading blanks.
    EXPECT_EQ(run.run(), QStringList{"a"});
    EXPECT_EQ(run.request, request);
  }
}

TEST_F(ScriptInterpreterTest, RenderingSkipsFlowAndSapi4SkipsSoundsAndListening) {
  const QStringList script = {"#RANDOM",
                              "#CASE",
                              "a",
                              "#CASE",
                              "b",
                              "#END RANDOM",
                              "#DO",
                              "#EXIT DO",
                              "#LOOP",
                              "#PLAY x.wav",
                              "#PLAYOVER y.wav",
                              "#ENDPLAYOVER",
                              "#WAIT 1",
                              "#STOP",
                              "#CLOSE",
                              "#RECOGNIZE a",
                              "#RECOGNIZE_WITH_TIMEOUT 3 a",
                              "#EXECUTE p",
                              "#BREAK",
                              "#VOICE v"};
  ScriptRun render(script);
  render.state = State::Rendering;
  // While rendering, RANDOM is not evaluated, so both cases are spoken; loops are ignored, STOP
  // and CLOSE post nothing, and only PLAY, WAIT, BREAK and VOICE reach the actions.
  EXPECT_EQ(render.run(), (QStringList{"a", "b"}));
  EXPECT_EQ(render.request, Request::None);
  EXPECT_EQ(render.actions, (QStringList{"PLAY x.wav", "WAIT 1", "BREAK", "VOICE v"}));

  ScriptRun sapi4({"#PLAY x.wav", "#PLAYOVER y.wav", "#ENDPLAYOVER", "#WAIT 1", "#RECOGNIZE a",
                   "#RECOGNIZE_WITH_TIMEOUT 3 a", "#EXECUTE p", "#BREAK", "#VOICE v"});
  sapi4.olderEngine = true;
  sapi4.run();
  // With the older engine, PLAY, PLAYOVER, ENDPLAYOVER and both RECOGNIZE forms are skipped, while
  // WAIT, EXECUTE, BREAK and VOICE still run.
  EXPECT_EQ(sapi4.actions, (QStringList{"WAIT 1", "EXECUTE p", "BREAK", "VOICE v"}));
}

}  // namespace
