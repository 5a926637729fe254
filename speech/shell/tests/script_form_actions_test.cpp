#include <core/text_codec.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <qt_scratch_files.h>

#include "script_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

using namespace outside_program_fakes;
using Texts = std::vector<QString>;

// Waits for a program started without waiting to have run (a generous limit only).
bool ranSoon(const QString& program) {
  QElapsedTimer waited;
  waited.start();
  while (!hasRun(program) && waited.elapsed() < 60000) QThread::msleep(10);
  return hasRun(program);
}

class ScriptActionsFormTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    useScratchFolders();
  }

  // The voice's output as 8 kHz, 8-bit mono, the silence sound's own format, while rendering.
  void renderInto8BitOutput() {
    output->Format.Type = audio::kFormatFirstPcm;
    ASSERT_TRUE(voicesVars(form->voices()).Voice->setAudioOutputStream(output));
    setSpeechState(*form, State::Rendering);
  }

  // A "lame" that decodes by copying the silence sound to the output it is given.
  void installDecoder() {
    const QString silence = writeFile("decoded.wav", makeSilenceWav());
    writeRecordingProgram(folder, "lame", "/bin/cp '" + silence.toUtf8() + "' \"$3\"");
  }

  bool tempFolderIsEmpty() const { return QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot); }

  // Whether the lines run so far started `program`: a program an #EXECUTE line starts after them
  // is waited for first, so a start they made has come by then however busy the machine.
  bool startedByTheLinesBefore(const QString& program) {
    const QString marker = writeRecordingProgram(folder, "marker");
    runScriptLine(*form, "#EXECUTE \"" + marker + "\"");
    EXPECT_TRUE(ranSoon(marker));
    return hasRun(program);
  }
};

TEST_F(ScriptActionsFormTest, RenderedWaitWritesOneSilenceSoundPerSecond) {
  renderInto8BitOutput();
  runScriptLine(*form, "#WAIT 2");
  ASSERT_EQ(form->scriptActions().silenceWav().size(),
            kSilenceWavSize);  // the built-in sound, defined when missing
  const QByteArray samples = form->scriptActions().silenceWav().right(kSilenceSampleCount);
  const std::vector<uint8_t> written = output->GetData();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(written.data()), qsizetype(written.size())),
            samples + samples);
  EXPECT_EQ(controllerVars(*form->Speech).WaitPending, 0);
  EXPECT_TRUE(tempFolderIsEmpty());

  // Nothing to wait for, nothing written.
  for (const char* line : {"#WAIT", "#WAIT 0", "#WAIT -2", "#WAIT 0.4"}) runScriptLine(*form, line);
  EXPECT_EQ(output->GetData().size(), written.size());
}

TEST_F(ScriptActionsFormTest, RenderedWaitUnderAPlayOverSoundSpeaksASilenceTag) {
  runScriptLine(*form, "#PLAYOVER \"" + writeFile("over.wav", makeSilenceWav()) + "\"");
  ASSERT_TRUE(form->scriptActions().playOverSound().active());
  renderInto8BitOutput();
  runScriptLine(*form, "#WAIT 2");
  // Two seconds of digital silence at 8000 bytes a second: the apostrophes around the tag say nothing.
  EXPECT_EQ(output->GetData(), std::vector<uint8_t>(16000, 128));
}

TEST_F(ScriptActionsFormTest, RenderedPlayWritesTheSoundIntoTheOutput) {
  renderInto8BitOutput();
  const QString wav = writeFile("My Bell.wav", makeSilenceWav());
  runScriptLine(*form, "  #play \"" + wav + "\" ignored");
  EXPECT_EQ(output->GetData().size(), size_t(kSilenceSampleCount));
  EXPECT_FALSE(form->scriptActions().playSound().active());

  // The same with the sound as MP3: decoded into the temporary folder and removed at once.
  installDecoder();
  const QString mp3 = writeFile("Song.mp3", "not really mp3");
  runScriptLine(*form, "#PLAY \"" + mp3 + "\"");
  EXPECT_EQ(output->GetData().size(), size_t(2 * kSilenceSampleCount));
  EXPECT_TRUE(tempFolderIsEmpty());

  // Missing files and files that are no sound add nothing.
  const QString text = writeFile("notes.wav", "plain text");
  for (const QString& line :
       {"#PLAY \"" + folder + "/missing.wav\"", "#PLAY \"" + text + "\"", QString("#PLAY")})
    runScriptLine(*form, line);
  EXPECT_EQ(output->GetData().size(), size_t(2 * kSilenceSampleCount));
}

TEST_F(ScriptActionsFormTest, SpokenMp3PlaysFromATemporaryWavRemovedWhenItHasPlayed) {
  installDecoder();
  const QString mp3 = writeFile("Song.mp3", "not really mp3");
  controllerVars(*form->Speech).PendingText = "#PLAY \"" + mp3 + "\"\r\nafter";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  ASSERT_TRUE(form->scriptActions().playSound().active());
  const QString decoded = form->scriptActions().playSound().temporaryWav();
  EXPECT_TRUE(decoded.startsWith(QDir(temp).absolutePath() + "/temp_Song"));

  const Outcome outcome = runToEnd();
  EXPECT_EQ(outcome.spoken, Texts{"after"});
  EXPECT_FALSE(QFile::exists(decoded));
  EXPECT_TRUE(tempFolderIsEmpty());
}

TEST_F(ScriptActionsFormTest, StopDuringAPlaySoundReleasesItsTemporaryFile) {
  installDecoder();
  const QString mp3 = writeFile("Song.mp3", "not really mp3");
  // A device output plays in real time, so the sound is still playing when the stop comes.
  voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
  controllerVars(*form->Speech).PendingText = "#PLAY \"" + mp3 + "\"\r\nafter";
  controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
  controllerVars(*form->Speech).SpeechRequest = Request::Speak;
  tick();
  ASSERT_TRUE(form->scriptActions().playSound().active());
  controllerVars(*form->Speech).SpeechRequest = Request::Stop;
  tick();
  EXPECT_FALSE(form->scriptActions().playSound().active());
  EXPECT_FALSE(form->scriptActions().playSound().stream());
  EXPECT_TRUE(tempFolderIsEmpty());
}

TEST_F(ScriptActionsFormTest, PlayOverSoundsEndOneAnotherAndCleanUp) {
  installDecoder();
  const QString mp3 = writeFile("Over.mp3", "not really mp3");
  const QString wav = writeFile("over.wav", makeSilenceWav());

  runScriptLine(*form, "#PLAYOVER \"" + mp3 + "\"");
  ASSERT_TRUE(form->scriptActions().playOverSound().active());
  ASSERT_TRUE(form->scriptActions().playOverSound().stream());
  const QString decoded = form->scriptActions().playOverSound().temporaryWav();
  EXPECT_TRUE(QFile::exists(decoded));

  // A second sound ends the first at once.
  runScriptLine(*form, "#PLAYOVER \"" + wav + "\"");
  EXPECT_EQ(form->takeCalls(), Texts{"StopPlayOver"});
  EXPECT_FALSE(QFile::exists(decoded));
  EXPECT_TRUE(form->scriptActions().playOverSound().active());
  EXPECT_TRUE(form->scriptActions().playOverSound().temporaryWav().isEmpty());

  runScriptLine(*form, "#ENDPLAYOVER");
  EXPECT_FALSE(form->scriptActions().playOverSound().active());
  EXPECT_FALSE(form->scriptActions().playOverSound().stream());
  EXPECT_TRUE(voicesVars(form->voices()).PlayOverVoice->WaitUntilDone(60000));
  EXPECT_TRUE(tempFolderIsEmpty());

  // A play-over sound of a missing file still ends the one playing.
  runScriptLine(*form, "#PLAYOVER \"" + wav + "\"");
  runScriptLine(*form, "#PLAYOVER \"" + folder + "/missing.wav\"");
  EXPECT_FALSE(form->scriptActions().playOverSound().active());
}

TEST_F(ScriptActionsFormTest, SoundsDoNothingWithTheOlderEngineOrPlayOverWhileRendering) {
  const QString wav = writeFile("bell.wav", makeSilenceWav());
  renderInto8BitOutput();
  runScriptLine(*form, "#PLAYOVER \"" + wav + "\"");
  EXPECT_FALSE(form->scriptActions().playOverSound().active());

  setSpeechState(*form, State::Idle);
  useSapi4();
  runScriptLine(*form, "#PLAY \"" + wav + "\"");
  runScriptLine(*form, "#PLAYOVER \"" + wav + "\"");
  EXPECT_FALSE(form->scriptActions().playSound().active());
  EXPECT_FALSE(form->scriptActions().playOverSound().active());
  EXPECT_TRUE(output->GetData().empty());
}

TEST_F(ScriptActionsFormTest, RecognitionLinesPostAKeywordWait) {
  controllerVars(*form->Speech).RecognitionTimedOut = true;
  runScriptLine(*form, "#RECOGNIZE_WITH_TIMEOUT 5");  // a number but no words: nothing
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  runScriptLine(*form, "#RECOGNIZE_WITH_TIMEOUT 5,yes, No");
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Listen);
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionTimeout, 5);
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionKeywords, (QStringList{"yes", " No"}));
  EXPECT_FALSE(form->Speech->recognitionTimedOut());

  controllerVars(*form->Speech).SpeechRequest = Request::None;
  controllerVars(*form->Speech).RecognitionTimedOut = true;
  runScriptLine(*form, "#RECOGNIZE Yes, No");
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Listen);
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionTimeout, SpeechController::kWaitForEver);
  EXPECT_EQ(controllerVars(*form->Speech).RecognitionKeywords, (QStringList{" Yes", " No"}));
  EXPECT_TRUE(form->Speech->recognitionTimedOut());
}

TEST_F(ScriptActionsFormTest, BreakIsLeftForTheRenderStep) {
  renderInto8BitOutput();
  runScriptLine(*form, "#BREAK");
  EXPECT_TRUE(form->Speech->renderJob().breakRequested());
}

TEST_F(ScriptActionsFormTest, ExecuteRunsTheUsersCommandAndOpensDocuments) {
  const QString tool = writeRecordingProgram(folder, "my tool");
  runScriptLine(*form, "#EXECUTE \"" + tool + "\" One \"Two Words\"");
  ASSERT_TRUE(ranSoon(tool));
  EXPECT_EQ(recordedArguments(tool), (QStringList{"One", "Two Words"}));

  // A document goes to the desktop's opener as one argument, whatever its name holds.
  const QString opener = writeRecordingProgram(folder, "xdg-open");
  const QString document = writeFile("Letter $(x) 'a'.txt", "text");
  runScriptLine(*form, "#EXECUTE \"" + document + "\"");
  ASSERT_TRUE(ranSoon(opener));
  EXPECT_EQ(recordedArguments(opener), QStringList{document});
}

TEST_F(ScriptActionsFormTest, ClipboardTextNeitherRunsProgramsNorOpensFiles) {
  const QString tool = writeRecordingProgram(folder, "tool");
  const QString text = writeFile("other.txt", "other text");
  form->controls().Text1->setText("mine");
  controllerVars(*form->Speech).SpeakingClipboardText = true;
  runScriptLine(*form, "#EXECUTE \"" + tool + "\"");
  runScriptLine(*form, "#OPEN \"" + text + "\"");
  EXPECT_EQ(form->controls().Text1->text(), "mine");
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  controllerVars(*form->Speech).SpeakingClipboardText = false;
  EXPECT_FALSE(startedByTheLinesBefore(tool));
}

TEST_F(ScriptActionsFormTest, OpenShowsAndSpeaksATextFile) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QString text;
  };
  const std::vector<Row> rows = {
      {"UTF-16 with its mark", QByteArray::fromStdString(core::toUtf16Le("Città\r\nzwei", true)),
       "Città\r\nzwei"},
      {"ANSI", "caf\xe9\r\nzwei", "café\r\nzwei"},
      {"UTF-16 big-endian", QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10), "a\r\nb"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    useScriptForm();
    const QString file = writeFile("Opened File.txt", row.bytes);
    const Outcome outcome = speak({"first", "#OPEN \"" + file + "\"", "never spoken"});
    EXPECT_EQ(form->controls().Text1->text(), row.text);
    EXPECT_EQ(outcome.spoken,
              (Texts{"first", row.text.section("\r\n", 0, 0), row.text.section("\r\n", 1, 1)}));
    EXPECT_TRUE(outcome.finished);
  }

  // A hidden run reads the opened text to its end, and only then ends.
  useScriptForm();
  form->run().setHidden(true);
  const QString second = writeFile("second.txt", "second document");
  const Outcome hidden = speak({"first", "#OPEN \"" + second + "\"", "never spoken"});
  EXPECT_EQ(hidden.spoken, (Texts{"first", "second document"}));
  EXPECT_TRUE(form->isUnloaded());

  // A missing file changes nothing.
  useScriptForm();
  form->controls().Text1->setText("kept");
  runScriptLine(*form, "#OPEN \"" + folder + "/missing.txt\"");
  EXPECT_EQ(form->controls().Text1->text(), "kept");
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
}

// A device, a pipe or a folder named by a script line is never opened for reading nor handed on:
// the line says why on the status line and does nothing, at once.
TEST_F(ScriptActionsFormTest, NoScriptLineReadsADevicePipeOrFolder) {
  const QString opener = writeRecordingProgram(folder, "xdg-open");
  const QString pipe = folder + "/pipe.wav";
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QDir(folder).mkdir("sounds.wav");
  const struct {
    QString path;
    QString reason;
  } files[] = {
      {"/dev/zero", "a device, not a document"},
      {"/dev/urandom", "a device, not a document"},
      {pipe, "a pipe, not a document"},
      {folder + "/sounds.wav", "a folder, not a document"},
  };
  for (const char* keyword : {"#OPEN", "#PLAY", "#PLAYOVER", "#EXECUTE"}) {
    for (const auto& file : files) {
      const QString line = QString(keyword) + " \"" + file.path + "\"";
      SCOPED_TRACE(line.toStdString());
      form->controls().Text1->setText("the script");
      form->controls().StatusBar[2]->setCaption(QString());
      runScriptLine(*form, line);
      EXPECT_EQ(form->controls().StatusBar[2]->caption().toStdString(),
                (line + ": " + file.reason + "; the line was skipped").toStdString());
      EXPECT_EQ(form->controls().Text1->text(), "the script");
      EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
      EXPECT_FALSE(form->scriptActions().playSound().active());
      EXPECT_FALSE(form->scriptActions().playOverSound().active());
    }
  }
  // A file too large for the editor is refused before it is read.
  const QString large = folder + "/large.txt";
  ASSERT_EQ(::truncate(QFile::encodeName(writeFile("large.txt", "")).constData(), off_t(1) << 31), 0);
  runScriptLine(*form, "#OPEN \"" + large + "\"");
  EXPECT_EQ(form->controls().StatusBar[2]->caption().toStdString(),
            ("#OPEN \"" + large + "\": too large for the editor; the line was skipped").toStdString());
  EXPECT_EQ(form->controls().Text1->text(), "the script");
  EXPECT_FALSE(startedByTheLinesBefore(opener));
}

// After a script's OPEN line the editor's document is the opened one: its title, and Save
// writes it, never the script's file with the other document's text.
TEST_F(ScriptActionsFormTest, SaveAfterAnOpenLineWritesTheOpenedDocument) {
  forms::ScriptedDialogs dialogs;
  const QString script = writeFile("a.txt", "Hello.\n#OPEN b.txt\n");
  const QString opened = writeFile("b.txt", "Text of b.\n");
  dialogs.answerFileDialog({true, {script}, 1});
  form->menuOpen_Click();
  ASSERT_EQ(form->document().path(), script);

  const Outcome outcome = speak(form->controls().Text1->text().split("\r\n"));
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(form->controls().Text1->text(), "Text of b.\r\n");
  EXPECT_EQ(form->document().path(), opened);
  EXPECT_EQ(form->caption(), "Orabel (By Tobrel) - " + opened);

  form->controls().Text1->setText("Text of b, edited.\r\n");
  form->menuSaveTextFile_Click();
  EXPECT_EQ(testmain::readAll(script), "Hello.\n#OPEN b.txt\n");
  EXPECT_EQ(testmain::readAll(opened), "Text of b, edited.\n");
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

}  // namespace
