/*
 * Checks what closing the main window leaves in the settings file under the StartupTest fixture.
 * Each test writes a settings file, starts a Form1, changes something, unloads it and reads the
 * file back through settings(): with saving off only the save choice is written, a hidden run
 * writes nothing, speaking and dictation are stopped on close, and an accepted language change is
 * written even when nothing else is.
 */
#include "shell/tests/startup_fixture.h"

namespace {

// The volume set after start is not saved and keys never present stay absent, so only SaveSettings
// is written.
TEST_F(StartupTest, WithoutSavingOnExitOnlyTheSaveChoiceIsWritten) {
  writeSettings({{"SaveSettings", "False"}, {"Volume", "20"}, {"Speed", "5"}, {"FontSize", "12"}});
  Form1& f = start();
  EXPECT_FALSE(f.controls().menuSaveSettings->checked());
  f.voices().SetVolume(80);
  f.unload();
  EXPECT_TRUE(f.run().closing());
  const SettingsFile s = settings();
  EXPECT_EQ(s.read("SaveSettings"), "False");
  EXPECT_EQ(s.read("Volume"), "20");
  EXPECT_EQ(s.read("Speed"), "5");
  EXPECT_EQ(s.read("SpeechInterface", "absent"), "absent");
  EXPECT_EQ(s.read("ErrorResolutionShowed", "absent"), "absent");
}

// A hidden run serves a tool: whatever its document or its start changed stays out of the
// user's settings.
TEST_F(StartupTest, AHiddenRunLeavesTheSettingsFileAsItWas) {
  writeSettings({{"SaveSettings", "True"}, {"Volume", "20"}});
  QFile file(settings().path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  writeProgramFile("doc.txt", "Words.\r\n");
  Form1& f = start({"/hidden", "/play", programFolder + "/doc.txt"});
  f.voices().SetVolume(80);
  f.unload();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

// The queued No answers the save prompt for the typed text. Closing stops speech and the timer,
// writes the last file name and position as empty rather than dropping them, and turns
// AutoLoadLastSaved off.
TEST_F(StartupTest, ClosingWhileSpeakingStopsFirstAndForgetsTheDocumentWithoutAutoLoad) {
  writeSettings(
      {{"SaveSettings", "True"}, {"LastSavedFilename", "/old/doc.txt"}, {"LastCursorPosition", "9"}});
  Form1& f = start();
  f.controls().Text1->setText("A rather long text that the fake voice speaks for a while.");
  f.SpeakButton_Click();
  f.TimerSpeech_Timer();
  ASSERT_EQ(f.Speech->state(), State::Speaking);
  dialogs.answerMessageBox(forms::kIdNo);  // the typed text is not saved
  f.unload();
  EXPECT_EQ(f.Speech->state(), State::Idle);
  EXPECT_FALSE(f.controls().TimerSpeech->enabled());
  EXPECT_EQ(settings().read("LastSavedFilename", "absent"), "");
  EXPECT_EQ(settings().read("LastCursorPosition", "absent"), "");
  EXPECT_EQ(settings().read("AutoLoadLastSaved"), "False");
}

TEST_F(StartupTest, ClosingStopsDictation) {
  Form1& f = start();
  f.listening().CheckASR->setValue(1);
  ASSERT_TRUE(f.listening().recognitionStatus().listening());
  ASSERT_TRUE(recognizers.engineAlive());
  f.unload();
  EXPECT_TRUE(f.listening().recognitionStatus().off());
  EXPECT_FALSE(recognizers.engineAlive());
}

// An accepted language change is kept even when nothing else is saved; the English item writes "".
TEST_F(StartupTest, AcceptedLanguageChangeIsWrittenWithoutSavingSettings) {
  // The empty deutsch.lng makes the menu offer a language file: item 1 chooses it, item 0 is
  // English and writes an empty name, while Volume stays 20 because SaveSettings is off.
  writeProgramFile("deutsch.lng", "");
  struct Case {
    QString before;
    int chosen;
    QString after;
  } cases[] = {
      {"", 1, "deutsch.lng"},
      {"deutsch.lng", 0, ""},
  };
  for (const auto& c : cases) {
    writeSettings({{"SaveSettings", "False"}, {"Volume", "20"}, {"FileLNGForTranslate", c.before}});
    Form1& f = start();
    bool restarted = false;
    // Replaced so the accepted change only records the restart instead of starting another
    // program.
    f.StartNewInstance = [&restarted] { restarted = true; };
    dialogs.answerMessageBox(forms::kIdYes);
    f.menuMultiLanguageFiles_Click(c.chosen);
    EXPECT_TRUE(f.isUnloaded());
    EXPECT_TRUE(restarted);
    EXPECT_EQ(settings().read("FileLNGForTranslate", "absent"), c.after);
    EXPECT_EQ(settings().read("Volume"), "20");
    // Releases the started form before the next case starts a new one.
    form.reset();
  }
}

}  // namespace
