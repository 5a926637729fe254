// A script's voice lines choose voices by name, in any letter case, and what follows is spoken with them.
#include <gtest/gtest.h>

#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voices_fixture.h"

namespace {

// Voice lines through the real script, on the voices' fixture window.
class ScriptVoiceTest : public VoicesTest {
 protected:
  void SetUp() override {
    VoicesTest::SetUp();
    switchOnSapi5();
    settle();
    form->takeCalls();
  }
};

TEST_F(ScriptVoiceTest, AVoiceLineSelectsTheNamedVoiceInAnyCase) {
  // clang-format off
  const std::vector<std::pair<QString, int16_t>> rows = {
      {"#VOICE Carla",           2},
      {"  #voice bruno rossi  ", 1},
      {"#Voice DARIO",           3},
      {"#VOICE Nobody",          3},
      {"#VOICE",                 3},
      {"#VOICEanna",             3},
  };
  // clang-format on
  for (const auto& [line, selected] : rows) {
    runScriptLine(*form, line);
    EXPECT_EQ(voicesVars(form->voices()).SelectedVoice, selected) << line.toStdString();
    EXPECT_EQ(form->controls().ComboVoci->listIndex(), selected) << line.toStdString();
  }
}

// The status line's voice panel says that no voice has the name asked for; the voice stays.
TEST_F(ScriptVoiceTest, AVoiceLineNamingNoVoiceIsReportedOnTheStatusLine) {
  runScriptLine(*form, "#VOICE Carla");
  runScriptLine(*form, "#VOICE Nobody");
  EXPECT_EQ(form->controls().StatusBar[2]->caption(), "#VOICE Nobody: no installed voice has this name");
  EXPECT_EQ(voicesVars(form->voices()).SelectedVoice, 2);
}

TEST_F(ScriptVoiceTest, TheLinesAfterAVoiceLineAreSpokenWithThatVoice) {
  controllerVars(*form->Speech).PendingText = "first\r\n#VOICE carla\r\nsecond";
  controllerVars(*form->Speech).StopLine = -1;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  for (int i = 0; i < 12; ++i) {
    tick();
    finishSpeaking();
  }
  std::vector<QString> voices;
  for (const auto& call : sapi::fakeEngineTranscript())
    if (!call.text.trimmed().isEmpty()) voices.push_back(call.voiceName + ": " + call.text);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_FALSE(voices[0].startsWith("Carla"));
  EXPECT_EQ(voices[1], "Carla: second");
}

}  // namespace
