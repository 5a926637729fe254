/*
 * Exercises the controller's speaking wrappers on the fake engines: PlayTTS, ResetProsody,
 * SpeakToFile and PurgeSpeech. Each test reads the result back through spokenTexts, the fake
 * engine transcript, the render job's character count or the calls recorded by the older engine.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

using Texts = std::vector<QString>;

TEST_F(ControllerTest, PlayTtsSpeaksBlanksAsTheyStandAndSkipsBlankTexts) {
  // A text made only of blanks and tabs is not spoken at all. In a text with words, a tab is
  // turned into a single blank, so "two\twords" reaches the engine as "two words".
  form->Speech->PlayTTS(" \t  \t");
  EXPECT_TRUE(spokenTexts().empty());

  form->Speech->PlayTTS("two\twords");
  EXPECT_EQ(spokenTexts(), Texts{"two words"});
}

TEST_F(ControllerTest, PersistTagsKeepsATagInForceForTheFollowingLines) {
  struct Case {
    uint8_t persist;
    long rateOfNextLine;
  };
  // Case{0, 0}: with PersistTags off, the RATE tag of "one" ends with its line and "two" goes back
  // to rate 0. Case{1, 5}: with it on, "two" is still spoken at rate 5.
  for (const Case& c : {Case{0, 0}, Case{1, 5}}) {
    SCOPED_TRACE(int(c.persist));
    makeForm();
    controllerVars(*form->Speech).Tags.PersistTags = c.persist;
    form->Speech->PlayTTS("<RATE ABSSPEED=\"5\"/>one");
    finishSpeaking();
    form->Speech->PlayTTS("two");
    finishSpeaking();
    const auto transcript = sapi::fakeEngineTranscript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].rate, 5);
    EXPECT_EQ(transcript[1].text, "two");
    EXPECT_EQ(transcript[1].rate, c.rateOfNextLine);
  }
}

TEST_F(ControllerTest, ResetProsodyPutsBackTheSliderPitchAndNeutralTags) {
  controllerVars(*form->Speech).Tags.PersistTags = 1;
  form->Speech->PlayTTS("<RATE ABSSPEED=\"5\"/><VOLUME LEVEL=\"30\"/>one");
  finishSpeaking();
  // The pitch is changed only after the first line has been spoken. ResetProsody must take the
  // voices' current pitch (-3) but put rate and volume back to 0 and 100, even though PersistTags
  // keeps the earlier tags in force.
  voicesVars(form->voices()).CurrentPitch = -3;
  form->Speech->ResetProsody();
  form->Speech->PlayTTS("two");
  finishSpeaking();
  const auto transcript = sapi::fakeEngineTranscript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back().text, "two");
  EXPECT_EQ(transcript.back().rate, 0);
  EXPECT_EQ(transcript.back().volume, 100);
  EXPECT_EQ(transcript.back().pitch, -3);
}

TEST_F(ControllerTest, SpeakToFileCountsTheTrimmedText) {
  form->Speech->SpeakToFile("  hello  ");
  // "  hello  " is counted as 5 characters once trimmed, but it is spoken with its blanks. A
  // blank-only text adds 0 (the count stays 5), and "a\tb" adds 3 (5 + 3 = 8), so the count adds
  // up over the calls.
  EXPECT_EQ(form->Speech->renderJob().partCharCount(), 5);
  EXPECT_EQ(spokenTexts(), Texts{"  hello  "});
  form->Speech->SpeakToFile(" \t ");
  EXPECT_EQ(form->Speech->renderJob().partCharCount(), 5);
  form->Speech->SpeakToFile("a\tb");
  EXPECT_EQ(form->Speech->renderJob().partCharCount(), 8);
}

TEST_F(ControllerTest, OlderEngineGetsTheTextUnchangedAndNoProsody) {
  sapi4::FakeEngineControl& engine = useSapi4();
  form->controls().menuCustomizeVoiceInQuotedText->setChecked(true);
  // With the quoted-text voice switched on, the older engine still gets the quotes and the RATE
  // tag as plain text. Only the tab is replaced by a blank.
  form->Speech->PlayTTS("say \"hi\"\t<RATE ABSSPEED=\"5\"/>");
  EXPECT_EQ(sapi4Calls(), std::vector<std::string>{"speak say \"hi\" <RATE ABSSPEED=\"5\"/>"});

  form->Speech->PlayTTS("again");  // still speaking: the first text is cut off
  // Each read of sapi4Calls holds only the calls made since the previous read. The new text is
  // preceded by a stop because the first one is still being spoken.
  EXPECT_EQ(sapi4Calls(), (std::vector<std::string>{"stop", "speak again"}));

  engine.finishSpeech();
  form->Speech->ResetProsody();
  form->Speech->PurgeSpeech();
  // Once the speech has finished, ResetProsody sends nothing to the older engine, and PurgeSpeech
  // sends only a stop.
  EXPECT_EQ(sapi4Calls(), std::vector<std::string>{"stop"});
  EXPECT_TRUE(spokenTexts().empty());
}

}  // namespace
