/*
 * Checks what the status display shows for each speech state: the status bar word, whether the
 * window is visible, which of three lamp pictures is visible, and the Speak and Pause/Resume
 * captions. Each test calls the display's Show...State methods on the fixture's form and reads the
 * controls back afterwards. Other tests cover calling the same state twice, locking the editor
 * while words are highlighted, the tracking check box's enabled state, and untranslated status
 * words beside translated captions.
 */
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QFile>

#include "support/multi_lang.h"

#include "controller_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

// One snapshot of the visible controls. off, green and red are the visibility of the three lamp
// pictures, and exactly one is expected true in each state.
struct Look {
  QString status;
  bool windowVisible;
  bool off, green, red;
  QString speak, pauseResume;
};

// Pairs a trace name with a pointer to a StatusDisplay member function, so a single loop can drive
// every state.
struct ShowCase {
  const char* name;
  void (StatusDisplay::*show)();
  Look look;
};

class StatusDisplayTest : public ControllerTest {
 protected:
  // The initializer is positional, so the reads must stay in the same order as Look's fields. The
  // status word is in status bar panel 1.
  Look shown() const {
    return {form->controls().StatusBar[1]->caption(),      form->isVisible(),
            form->controls().ImagePuntoSpento->visible(),  form->controls().ImagePuntoVerde->visible(),
            form->controls().ImagePuntoRosso->visible(),   form->controls().SpeakButton->caption(),
            form->controls().CommandPauseResume->caption()};
  }
};

// Compares each field on its own, so a failure names the field that differs; Look defines no
// operator==.
void expectLook(const Look& actual, const Look& expected) {
  EXPECT_EQ(actual.status, expected.status);
  EXPECT_EQ(actual.windowVisible, expected.windowVisible);
  EXPECT_EQ(actual.off, expected.off);
  EXPECT_EQ(actual.green, expected.green);
  EXPECT_EQ(actual.red, expected.red);
  EXPECT_EQ(actual.speak, expected.speak);
  EXPECT_EQ(actual.pauseResume, expected.pauseResume);
}

// Saving is the only state that hides the window. Paused and ready light the off lamp, speaking
// the green one and recognizing the red one. Ready is the only state whose button reads "&Speak",
// and paused the only one whose other button reads "Res&ume".
TEST_F(StatusDisplayTest, EachStateShowsItsWordLampAndCaptions) {
  const std::vector<ShowCase> cases = {
      {"saving",
       &StatusDisplay::ShowSavingState,
       {"Saving To File", false, false, true, false, "&Stop", "Pa&use"}},
      {"paused", &StatusDisplay::ShowPausedState, {"Paused", true, true, false, false, "&Stop", "Res&ume"}},
      {"speaking",
       &StatusDisplay::ShowSpeakingState,
       {"Reproducing", true, false, true, false, "&Stop", "Pa&use"}},
      {"recognizing",
       &StatusDisplay::ShowRecognizingState,
       {"Recognizing", true, false, false, true, "&Stop", "Pa&use"}},
      {"ready", &StatusDisplay::ShowReadyState, {"Ready", true, true, false, false, "&Speak", "Pa&use"}},
  };
  // The window is shown first so that windowVisible reflects each state, not a form that was never
  // shown.
  form->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (form->status().*c.show)();
    expectLook(shown(), c.look);
  }
}

TEST_F(StatusDisplayTest, ShowingTheSameStateAgainTouchesNothing) {
  form->status().ShowReadyState();  // the window starts in the ready state: nothing is shown yet
  // An empty caption proves the first call changed nothing, because the state was already ready.
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "");

  form->status().ShowSpeakingState();
  // The caption and the engine are changed behind the display's back. The second ShowSpeakingState
  // must then leave both untouched: the caption stays, and tracking stays enabled even though SAPI
  // 4 disables it on a real change of state.
  form->controls().StatusBar[1]->setCaption("Recorded 3 sec.");
  voicesVars(form->voices()).SpeechEngine = kEngineSapi4;
  form->status().ShowSpeakingState();
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "Recorded 3 sec.");
  EXPECT_TRUE(form->controls().CheckTracking->enabled());
}

TEST_F(StatusDisplayTest, TrackedSpeechLocksTheEditorUntilReady) {
  // Locking needs both HighlightWords and a checked tracking box. Paused keeps the lock and ready
  // releases it. With HighlightWords off, speaking does not lock the editor.
  controllerVars(*form->Speech).HighlightWords = true;
  form->controls().CheckTracking->setValue(1);
  form->status().ShowSpeakingState();
  EXPECT_TRUE(form->controls().Text1->Locked());
  form->status().ShowPausedState();
  EXPECT_TRUE(form->controls().Text1->Locked());
  form->status().ShowReadyState();
  EXPECT_FALSE(form->controls().Text1->Locked());

  controllerVars(*form->Speech).HighlightWords = false;
  form->status().ShowSpeakingState();
  EXPECT_FALSE(form->controls().Text1->Locked());
}

// Tracking is disabled under SAPI 4, or under SAPI 5 while voice customization in quoted text is
// checked. With neither, it is enabled again.
TEST_F(StatusDisplayTest, TrackingCannotBeSwitchedWithoutWordPositions) {
  voicesVars(form->voices()).SpeechEngine = kEngineSapi4;
  form->status().ShowSpeakingState();
  EXPECT_FALSE(form->controls().CheckTracking->enabled());

  voicesVars(form->voices()).SpeechEngine = kEngineSapi5;
  form->controls().menuCustomizeVoiceInQuotedText->setChecked(true);
  form->status().ShowPausedState();
  EXPECT_FALSE(form->controls().CheckTracking->enabled());

  form->controls().menuCustomizeVoiceInQuotedText->setChecked(false);
  form->status().ShowReadyState();
  EXPECT_TRUE(form->controls().CheckTracking->enabled());
}

TEST_F(StatusDisplayTest, RenderHidesTheWindowAndItsEndShowsItAgain) {
  form->show();
  // Saving to a file hides the window, and returning to ready shows it again.
  form->status().ShowSavingState();
  EXPECT_FALSE(form->isVisible());
  form->status().ShowReadyState();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(StatusDisplayTest, StatusWordsStayEnglishWhileCaptionsAreTranslated) {
  QFile file(testmain::scratchPath("italiano.lng"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Each English text is on a line starting with 1, followed by its translation on a line starting
  // with 2, as the expected captions bear out.
  file.write("Italiano\r\n1&Stop\r\n2&Ferma\r\n1Reproducing\r\n2Riproduzione\r\n1Pause\r\n2Pausa\r\n");
  file.close();
  MultiLang::LoadLanguageFile(file.fileName());
  form->status().ShowSpeakingState();
  // Another file is loaded before the checks. The captions read back are therefore the ones set
  // while the Italian file was active.
  MultiLang::LoadLanguageFile(testmain::scratchPath("none.lng"));
  // "Reproducing" has a translation in the file, yet the status word stays English.
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "Reproducing");
  EXPECT_EQ(form->controls().SpeakButton->caption(), "&Ferma");
  EXPECT_EQ(form->controls().CommandPauseResume->caption(), "Pausa");
}

}  // namespace
