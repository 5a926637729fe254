/*
 * Tests recognition contexts and grammars through FakeBackend. Its hear() offers a phrase to
 * whatever the context listens for and answers false when nothing listens. Its fields make words
 * unknown, make named calls fail, or set the listed tokens. A rule is heard only after it is
 * added, committed and made active, in that order. Results arrive as Recognition or
 * FalseRecognition signals, which the fixture counts with QSignalSpy.
 */
#include <recognition/fake_backend.h>
#include <recognition/recognizer.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>

namespace recognition {
namespace {

class KeywordGrammarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recognizer is a temporary that is destroyed at the end of this statement, while the
    // context it made is kept and used by every test.
    context_ = InprocRecognizer(backend_).createRecoContext();
    // A fatal failure in SetUp makes gtest skip the test body, so grammar_ is never created from a
    // null context.
    ASSERT_TRUE(context_);
    grammar_ = context_->createGrammar(0);
    // The spies are made after the context exists, so they count only this test's signals.
    recognized_ = std::make_unique<QSignalSpy>(context_.get(), &RecoContext::Recognition);
    rejected_ = std::make_unique<QSignalSpy>(context_.get(), &RecoContext::FalseRecognition);
  }

  // Builds a top-level rule with one ending transition per keyword, as the script's keyword wait does.
  GrammarRule* keywordRule(std::initializer_list<const char*> keywords) {
    // Every fixture rule is named "NomeRegola", the name the tests later activate and deactivate.
    GrammarRule* rule = grammar_->rules().add("NomeRegola", kSRATopLevel, 1);
    EXPECT_TRUE(rule);
    for (const char* word : keywords) {
      // A null target state makes the transition end the rule. EXPECT rather than ASSERT is used
      // because ASSERT_* only works in functions returning void.
      EXPECT_TRUE(rule->initialState()->addWordTransition(nullptr, word, " ", kSGLexical, "", 0, "", 1.0f))
          << word;
    }
    return rule;
  }

  // Events come through the event loop, as from the real engine.
  std::string lastHeard() {
    // Signals are queued as posted events; without this flush the spy would still be empty.
    QCoreApplication::sendPostedEvents();
    if (recognized_->isEmpty()) return "<nothing>";
    // takeLast removes the result, so a later call never sees an older one.
    return recognized_->takeLast().at(0).value<RecoResult>().text;
  }

  FakeBackend backend_;
  std::unique_ptr<RecoContext> context_;
  RecoGrammar* grammar_ = nullptr;
  std::unique_ptr<QSignalSpy> recognized_, rejected_;
};

TEST_F(KeywordGrammarTest, HearsTheActiveRuleOnlyAfterCommitAndActivation) {
  keywordRule({"yes", "no", "good morning"});
  // Hearing before commit answers false, because nothing is listened for yet.
  EXPECT_FALSE(backend_.hear("yes"));  // not committed
  ASSERT_TRUE(grammar_->rules().commit());
  EXPECT_FALSE(backend_.hear("yes"));  // not active
  ASSERT_TRUE(grammar_->cmdSetRuleState("NomeRegola", kSGDSActive));

  struct Case {
    const char* heard;
    const char* recognized;  // nullptr: a false recognition
  } cases[] = {
      {"yes", "yes"}, {"NO", "no"}, {"good morning", "good morning"}, {"good", nullptr}, {"maybe", nullptr},
  };
  for (const Case& c : cases) {
    // The rejection count is compared with its value before this case, because earlier cases also
    // add rejections.
    const int rejectedBefore = rejected_->count();
    ASSERT_TRUE(backend_.hear(c.heard)) << c.heard;
    if (c.recognized) {
      EXPECT_EQ(lastHeard(), c.recognized) << c.heard;
    } else {
      EXPECT_EQ(lastHeard(), "<nothing>") << c.heard;
      EXPECT_EQ(rejected_->count(), rejectedBefore + 1) << c.heard;
    }
  }
  ASSERT_TRUE(grammar_->cmdSetRuleState("NomeRegola", kSGDSInactive));
  // Once the rule is inactive, hear() again answers false.
  EXPECT_FALSE(backend_.hear("yes"));
}

TEST_F(KeywordGrammarTest, PauseStopsListeningAndResumeGoesOn) {
  keywordRule({"yes"});
  ASSERT_TRUE(grammar_->rules().commit());
  ASSERT_TRUE(grammar_->cmdSetRuleState("NomeRegola", kSGDSActive));
  ASSERT_TRUE(context_->pause());
  // While the context is paused, an active rule is not listened for.
  EXPECT_FALSE(backend_.hear("yes"));
  ASSERT_TRUE(context_->resume());
  EXPECT_TRUE(backend_.hear("yes"));
  EXPECT_EQ(lastHeard(), "yes");
}

TEST_F(KeywordGrammarTest, ResetDropsTheRulesSoTheyCanBeBuiltAgain) {
  keywordRule({"yes"});
  ASSERT_TRUE(grammar_->rules().commit());
  ASSERT_TRUE(grammar_->cmdSetRuleState("NomeRegola", kSGDSActive));
  ASSERT_TRUE(grammar_->reset(0));
  // reset drops every rule, so activating "NomeRegola" by name fails until it is built again.
  EXPECT_EQ(grammar_->rules().count(), 0);
  EXPECT_FALSE(backend_.hear("yes"));
  EXPECT_FALSE(grammar_->cmdSetRuleState("NomeRegola", kSGDSActive));

  keywordRule({"stop"});
  ASSERT_TRUE(grammar_->rules().commit());
  ASSERT_TRUE(grammar_->cmdSetRuleState("NomeRegola", kSGDSActive));
  // hear() answers true because a rule is active, but the dropped word "yes" gives a false
  // recognition and no text.
  ASSERT_TRUE(backend_.hear("yes"));
  EXPECT_EQ(lastHeard(), "<nothing>");
  ASSERT_TRUE(backend_.hear("stop"));
  EXPECT_EQ(lastHeard(), "stop");
}

TEST_F(KeywordGrammarTest, RefusesTransitionsItCannotListenFor) {
  // Makes the backend report "zzxq" as a word it cannot listen for.
  backend_.unknownWords = {"zzxq"};
  GrammarRule* rule = keywordRule({});
  GrammarState* start = rule->initialState();
  EXPECT_FALSE(start->addWordTransition(nullptr, "zzxq", " ", kSGLexical, "", 0, "", 1.0f));
  // A phrase is refused as a whole when any one of its words is unknown.
  EXPECT_FALSE(start->addWordTransition(nullptr, "yes zzxq", " ", kSGLexical, "", 0, "", 1.0f));
  // Text made only of separators holds no words and is refused.
  EXPECT_FALSE(start->addWordTransition(nullptr, "   ", " ", kSGLexical, "", 0, "", 1.0f));
  // Only kSGLexical transitions are accepted, so type 2 is refused.
  EXPECT_FALSE(start->addWordTransition(nullptr, "yes", " ", 2, "", 0, "", 1.0f));
  GrammarRule* other = grammar_->rules().add("Other", kSRATopLevel, 2);
  // A transition may not lead into a state that belongs to a different rule.
  EXPECT_FALSE(start->addWordTransition(other->initialState(), "yes", " ", kSGLexical, "", 0, "", 1.0f));
  EXPECT_FALSE(grammar_->rules().add("Other", kSRATopLevel, 3));  // names are unique
}

TEST_F(KeywordGrammarTest, FollowsTransitionsThroughTheRulesStates) {
  GrammarRule* rule = grammar_->rules().add("Call", kSRATopLevel, 1);
  GrammarState* who = rule->addState();
  // "call" leads to the state `who`, which ends the rule through either name that follows.
  ASSERT_TRUE(rule->initialState()->addWordTransition(who, "call", " ", kSGLexical, "", 0, "", 1.0f));
  ASSERT_TRUE(who->addWordTransition(nullptr, "anna", " ", kSGLexical, "", 0, "", 1.0f));
  ASSERT_TRUE(who->addWordTransition(nullptr, "the office", " ", kSGLexical, "", 0, "", 1.0f));
  ASSERT_TRUE(grammar_->rules().commit());
  ASSERT_TRUE(grammar_->cmdSetRuleState("Call", kSGDSActive));
  ASSERT_TRUE(backend_.hear("call the office"));
  EXPECT_EQ(lastHeard(), "call the office");
  ASSERT_TRUE(backend_.hear("call"));
  // "call" alone stops in a state that does not end the rule, so it is a false recognition.
  EXPECT_EQ(lastHeard(), "<nothing>");
}

TEST_F(KeywordGrammarTest, DictationHearsEverythingOnceLoadedAndActive) {
  // Dictation cannot be made active before it is loaded.
  EXPECT_FALSE(grammar_->dictationSetState(kSGDSActive));  // not loaded
  ASSERT_TRUE(grammar_->dictationLoad("", kSLOStatic));
  ASSERT_TRUE(grammar_->dictationSetState(kSGDSActive));
  ASSERT_TRUE(backend_.hear("hello there"));
  EXPECT_EQ(lastHeard(), "hello there");
  ASSERT_TRUE(grammar_->dictationSetState(kSGDSInactive));
  // Once dictation is inactive, nothing listens, so hear() answers false.
  EXPECT_FALSE(backend_.hear("hello"));

  // From here the backend's loadDictation fails, so a new grammar can neither load dictation nor
  // make it active.
  backend_.failing = {"loadDictation"};
  RecoGrammar* second = context_->createGrammar(1);
  EXPECT_FALSE(second->dictationLoad("", kSLOStatic));
  EXPECT_FALSE(second->dictationSetState(kSGDSActive));
}

TEST(Recognizers, ListTheBackendsTokensAndUseTheChosenOnes) {
  FakeBackend backend;
  backend.recognizerTokens = {{"r0", "First"}, {"r1", "Second"}};
  backend.audioInputTokens = {{"a", "A"}, {"b", "B"}};
  SharedRecognizer shared(backend);
  ASSERT_EQ(shared.audioInputs().size(), 2u);
  EXPECT_EQ(shared.audioInputs()[1].description, "B");
  EXPECT_EQ(shared.recognizers()[0].description, "First");

  // By default the inproc recognizer takes the first listed recognizer and the first listed audio
  // input.
  InprocRecognizer recognizer(backend);
  {
    auto context = recognizer.createRecoContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(backend.engineRecognizer().id, "r0");
    EXPECT_EQ(backend.engineAudioInput().id, "a");
  }
  // Destroying the context destroys its engine.
  EXPECT_FALSE(backend.engineAlive());
  // A token that the backend does not list is refused.
  EXPECT_FALSE(recognizer.setAudioInput({"c", "C"}));
  ASSERT_TRUE(recognizer.setAudioInput(recognizer.audioInputs()[1]));
  // These choices apply to the next context made; the check below shows that its engine got them.
  ASSERT_TRUE(recognizer.setRecognizer(recognizer.recognizers()[1]));
  auto context = recognizer.createRecoContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(backend.engineRecognizer().id, "r1");
  EXPECT_EQ(backend.engineAudioInput().id, "b");
}

TEST(Recognizers, CreateNoContextWithoutAnEngineOrAnInput) {
  FakeBackend backend;
  backend.failing = {"createEngine"};
  // No context is made when the engine cannot be created.
  EXPECT_FALSE(InprocRecognizer(backend).createRecoContext());
  backend.failing.clear();
  backend.audioInputTokens.clear();
  // No context is made when the backend lists no audio input.
  EXPECT_FALSE(InprocRecognizer(backend).createRecoContext());
}

}  // namespace
}  // namespace recognition
