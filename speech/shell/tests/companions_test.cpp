// The companions on the main window: the personality menu and the chat-bot match, the Enter-key
// and clipboard options, the character's pictures from loudness notices, and switching it off.
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QDir>
#include <QFile>

#include "companions/character_art.h"
#include "shell/form1.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

using TalkingCharacter::Picture;

// QImage compares pixel by pixel, so pictures are checked through it.
QImage imageOf(const QPixmap& pixmap) {
  return pixmap.toImage();
}

// Each test gets a fresh program folder with two personalities and a window built on it, with two
// voices of opposite gender and language.
class CompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testmain::scratchPath("program");
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
    ASSERT_TRUE(
        QFile::copy(QDir::cleanPath(ORABEL_TEST_DATA_DIR "/../../data/Giulia.ia"), folder_ + "/Giulia.ia"));
    QFile male(folder_ + "/mio amico.ia");
    ASSERT_TRUE(male.open(QIODevice::WriteOnly));
    // A male personality for LinguaCode 409,1033 with one phrase and one evasive reply, in CR LF
    // lines.
    male.write(
        "//HEAD\r\nGENDER = MALE\r\nLinguaCode = 409,1033\r\n//PHRASES\r\n music\r\nDo you like music\r\n"
        "Me too.\r\n//EVASIVE\r\nWhat?\r\n//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\n");
    male.close();
    // Set before the window is built, since the personality menu is already filled right after
    // construction.
    qputenv("ORABEL_PROGRAM_DIR", folder_.toUtf8());
    form = std::make_unique<Form1>();
    // Stopped so that no speech tick runs during a test.
    form->controls().TimerSpeech->setEnabled(false);
    // Voice 0 is female with language 410, voice 1 male with 409; the tests change these two
    // fields to match or mismatch a personality.
    voicesVars(form->voices()).Voices = {{"Italian Female", "FEMALE", "eSpeak NG", 0, "410", "", -1, 0, 0, 0},
                                         {"English US Male", "MALE", "eSpeak NG", 0, "409", "", -1, 0, 0, 0}};
    voicesVars(form->voices()).SelectedVoice = 0;
  }
  // The window goes before the variable it was built from.
  void TearDown() override {
    form.reset();
    qunsetenv("ORABEL_PROGRAM_DIR");
  }

  forms::MenuItem& item(int index) { return *form->find<forms::MenuItem>("menuAIItem", index); }

  QString folder_;
  std::unique_ptr<Form1> form;
};

// The captions come from the file names, title-cased, and the tags are the file names. No bot is
// loaded until an item is clicked.
TEST_F(CompanionsTest, PersonalityMenuLoadsTheBotAndMatchesTheVoice) {
  ASSERT_EQ(form->controlArray("menuAIItem").size(), 2u);
  EXPECT_TRUE(form->controls().menuSelectAI->enabled());
  EXPECT_EQ(item(0).caption(), "Giulia");
  EXPECT_EQ(item(0).tag(), "Giulia.ia");
  EXPECT_EQ(item(1).caption(), "Mio Amico");
  EXPECT_FALSE(form->companions().chatBot().IsReady());

  item(0).click();
  EXPECT_TRUE(item(0).checked());
  EXPECT_EQ(form->companions().personalityFile(), "Giulia");
  EXPECT_TRUE(form->companions().chatBot().IsReady());
  EXPECT_TRUE(form->controls().CheckIA->enabled());  // a female Italian voice

  // Selecting the male voice first lets the male personality's reply be enabled when it is chosen.
  voicesVars(form->voices()).SelectedVoice = 1;
  item(1).click();
  EXPECT_FALSE(item(0).checked());
  EXPECT_TRUE(item(1).checked());
  EXPECT_EQ(form->companions().chatBot().Gender(), "MALE");
  EXPECT_TRUE(form->controls().CheckIA->enabled());
  EXPECT_EQ(form->companions().ChatBotAnswer("music"), "Do you like music?");
  EXPECT_EQ(form->companions().ChatBotAnswer("yes"), "What?");  // this personality's yes word is still "SI"

  // Choosing the checked item again does not reload it, so the bot keeps what it loaded.
  QFile::remove(folder_ + "/mio amico.ia");
  item(1).click();
  EXPECT_TRUE(form->companions().chatBot().IsReady());

  // The same personality with a voice of another gender or language leaves the reply off.
  voicesVars(form->voices()).SelectedVoice = 0;
  item(0).click();
  // Voice 0 now has a language neither personality lists.
  voicesVars(form->voices()).Voices[0].Language = "407";
  item(1).click();  // missing now: not ready
  EXPECT_FALSE(form->companions().chatBot().IsReady());
  EXPECT_FALSE(form->controls().CheckIA->enabled());
  // The language matches Giulia again, but the gender no longer does, so choosing her still leaves
  // the reply off.
  voicesVars(form->voices()).Voices[0].Language = "410";
  voicesVars(form->voices()).Voices[0].Gender = "Male";
  item(0).click();
  EXPECT_FALSE(form->controls().CheckIA->enabled());
}

// Turning either Enter option on turns the other off; turning CheckIA off does not turn the other
// back on.
TEST_F(CompanionsTest, EnterOptionsExcludeEachOtherAndTheClipboardForgetsItsText) {
  form->controls().CheckIA->setValue(1);
  form->controls().CheckSpeechLineOnPressEnter->setValue(1);
  EXPECT_EQ(form->controls().CheckIA->value(), 0);
  form->controls().CheckIA->setValue(1);
  EXPECT_EQ(form->controls().CheckSpeechLineOnPressEnter->value(), 0);
  form->controls().CheckIA->setValue(0);
  EXPECT_EQ(form->controls().CheckSpeechLineOnPressEnter->value(), 0);

  // Setting the clipboard option on when it is already on keeps the remembered text; turning it
  // off forgets it.
  form->controls().CheckGetClipboard->setValue(1);
  controllerVars(*form->Speech).LastClipboardText = "spoken before";
  form->controls().CheckGetClipboard->setValue(1);
  EXPECT_EQ(controllerVars(*form->Speech).LastClipboardText, "spoken before");
  form->controls().CheckGetClipboard->setValue(0);
  EXPECT_EQ(controllerVars(*form->Speech).LastClipboardText, "");
}

// While the voice is speaking, each loudness notice picks a pose and its mouth picture. Hiding the
// character returns to pose 0 with no picture and ignores later notices.
TEST_F(CompanionsTest, LoudnessMovesTheMouthOfTheVoicesCharacter) {
  form->companions().character().CheckShowCharacter->setValue(1);
  EXPECT_TRUE(form->companions().character().face().shown());
  setSpeechState(*form, State::Speaking);
  voicesVars(form->voices()).CurrentVolume = 50;
  // Read before the notices, so the expected pictures come from the set the face is using.
  const uint8_t set = form->companions().character().face().pictureSet(true);
  form->companions().character().Voice_AudioLevel(40);
  EXPECT_EQ(form->companions().character().face().pose(), 5);
  EXPECT_EQ(imageOf(form->companions().character().PictureCharacter->picture()),
            imageOf(CharacterArt::PictureOf(true, set, Picture::Mouth3)));
  form->companions().character().DSS_Visual(26);  // level 10
  EXPECT_EQ(form->companions().character().face().pose(), 3);
  EXPECT_EQ(imageOf(form->companions().character().PictureCharacter->picture()),
            imageOf(CharacterArt::PictureOf(true, set, Picture::Mouth1)));

  // Hiding resets the pose and clears the picture.
  form->companions().character().CheckShowCharacter->setValue(0);
  EXPECT_FALSE(form->companions().character().face().shown());
  EXPECT_EQ(form->companions().character().face().pose(), 0);
  EXPECT_TRUE(form->companions().character().PictureCharacter->picture().isNull());
  // A loud notice after hiding leaves pose 0.
  form->companions().character().Voice_AudioLevel(90);
  EXPECT_EQ(form->companions().character().face().pose(), 0);
}

}  // namespace
