/*
 * Checks the text parsers behind script keywords and how a script's sound file is made playable.
 * ScriptArguments is checked against tables of input and expected values. ScriptSound runs in a
 * fixture that points the temporary folder, the program folder and PATH at fresh folders, so a
 * fake lame written there acts as the decoder, and every decoded temporary can be checked and must
 * be gone at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controller/script_arguments.h"
#include "controller/script_sound.h"
#include "encoder/mp3_encoder.h"
#include "support/tests/outside_program_fakes.h"

namespace {

using namespace outside_program_fakes;

// A leading number is read and trailing text ignored ("1.5x", "2e"); text that is not a positive
// number gives 0; 2.5 gives 2 and 3.5 gives 4; any wait above 30 becomes 60, including one too
// large to hold.
TEST(ScriptArgumentsTest, WaitSecondsRoundHalfToEvenAndLongWaitsBecomeAMinute) {
  const std::vector<std::pair<QString, int16_t>> cases = {
      {"", 0},
      {" 0", 0},
      {"-3", 0},
      {"abc", 0},
      {"0.4", 0},
      {" 2.5", 2},
      {"3.5", 4},
      {"1.5x", 2},
      {"12 seconds", 12},
      {"30", 30},
      {"31", 60},
      {"45", 60},
      {"1e9", 60},
      {"99999999999999999999", 60},
      {"2e", 2},
  };
  for (const auto& [text, seconds] : cases)
    EXPECT_EQ(ScriptArguments::waitSeconds(text), seconds) << text.toStdString();
}

// The text before the first comma must be a number, and the rest are keywords split at commas with
// their blanks kept (" No"); a timeout too large for 32 bits is clamped to the int32 maximum
// rather than refused.
TEST(ScriptArgumentsTest, TimedRecognitionNeedsANumberBeforeAComma) {
  ScriptArguments::TimedRecognition heard;
  ASSERT_TRUE(ScriptArguments::timedRecognition(" 5,Yes, No", heard));
  EXPECT_EQ(heard.timeoutSeconds, 5);
  EXPECT_EQ(heard.keywords, (QStringList{"Yes", " No"}));
  ASSERT_TRUE(ScriptArguments::timedRecognition(" 99999999999,a", heard));
  EXPECT_EQ(heard.timeoutSeconds, 2147483647);
  for (const QString& refused : {QString(), QString(" 5"), QString(",yes")}) {
    EXPECT_FALSE(ScriptArguments::timedRecognition(refused, heard)) << refused.toStdString();
  }
  EXPECT_EQ(ScriptArguments::recognitionWords(" Yes, No"), (QStringList{" Yes", " No"}));
}

// An EXECUTE line is taken apart without a shell: quotes group, everything else is plain text.
TEST(ScriptArgumentsTest, AProgramCallKeepsShellSyntaxAsPlainArguments) {
  // clang-format off
  struct Case { const char* argument; const char* path; QStringList arguments; };
  // The first token is the program path and the rest are its arguments; runs of blanks only
  // separate, and ;, $( ), backquotes, >, | and single quotes stay literal text.
  const Case cases[] = {
      {"player",                              "player",          {}},
      {"\"my player\" a \"b c\"",             "my player",       {"a", "b c"}},
      {"rm x; touch y",                       "rm",              {"x;", "touch", "y"}},
      {"echo $(id) `id` > out | cat 'q'",     "echo",            {"$(id)", "`id`", ">", "out", "|", "cat", "'q'"}},
      {"/usr/bin/tool   spaced    out",       "/usr/bin/tool",   {"spaced", "out"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ScriptArguments::ProgramCall call =
        ScriptArguments::programCall(QString::fromUtf8(c.argument), QString());
    EXPECT_EQ(call.path, QString::fromUtf8(c.path)) << c.argument;
    EXPECT_EQ(call.arguments, c.arguments) << c.argument;
  }
}

// Members are built in declaration order, so both folders exist before the environment settings
// that name them; with PATH set to folder_, a lame program is found only after a test writes one
// there.
class ScriptSoundTest : public ::testing::Test {
 protected:
  QString folder_ = freshFolder(QStringLiteral("script sound"));
  QString temp_ = freshFolder(QStringLiteral("script sound temp"));
  ScopedEnvironment tempDir_{"TMPDIR", temp_};
  ScopedEnvironment programDir_{"ORABEL_PROGRAM_DIR", folder_};
  ScopedEnvironment path_{"PATH", folder_};

  // Writes one byte so the file exists and is not empty, and returns its full path.
  QString touch(const QString& name) {
    QFile file(folder_ + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return file.fileName();
  }
};

TEST_F(ScriptSoundTest, WavPlaysAsItStandsAndMissingFilesDoNothing) {
  const QString wav = touch("bell.wav");
  // Only the quoted path counts and the words after it are dropped; a WAV needs no temporary.
  ScriptSound sound = ScriptSound::prepare("\"" + wav + "\" ignored arguments", QString());
  EXPECT_EQ(sound.playPath, wav);
  EXPECT_TRUE(sound.tempWav.isEmpty());
  const ScriptSound missing = ScriptSound::prepare(folder_ + "/missing.wav", QString());
  EXPECT_TRUE(missing.playPath.isEmpty());
  EXPECT_EQ(missing.problem, "no such sound file");
}

// A relative name is looked up beside the document that holds the script, then in the current folder.
TEST_F(ScriptSoundTest, RelativeNamesAreFoundBesideTheDocumentThenInTheCurrentFolder) {
  // The current folder becomes folder_, which has no sounds subfolder, so the same relative name
  // fails when no document folder is given.
  const QString documentFolder = freshFolder("book folder");
  QDir(documentFolder).mkpath("sounds");
  QFile(documentFolder + "/sounds/jingle.wav").open(QIODevice::WriteOnly);
  const QString current = QDir::currentPath();
  QDir::setCurrent(folder_);
  touch("local.wav");
  EXPECT_EQ(ScriptSound::prepare("sounds/jingle.wav", documentFolder).playPath,
            QDir(documentFolder).filePath("sounds/jingle.wav"));
  EXPECT_EQ(ScriptSound::prepare("\"local.wav\"", documentFolder).playPath, "local.wav");
  EXPECT_TRUE(ScriptSound::prepare("sounds/jingle.wav", QString()).playPath.isEmpty());
  QDir::setCurrent(current);
}

TEST_F(ScriptSoundTest, Mp3IsDecodedIntoAUniqueTemporaryFileThatIsRemovedAfterUse) {
  // The fake lame writes a RIFF marker to its third argument, the output path; the song name holds
  // a blank and $(x), yet the recorded arguments of the second, latest call match DecodeArguments
  // exactly.
  const QString lame = writeRecordingProgram(folder_, "lame", "printf 'RIFF' > \"$3\"");
  const QString mp3 = touch("My Song $(x).mp3");
  ScriptSound first = ScriptSound::prepare("\"" + mp3 + "\"", QString());
  ScriptSound second = ScriptSound::prepare("\"" + mp3 + "\"", QString());
  ASSERT_FALSE(first.playPath.isEmpty());
  EXPECT_EQ(first.playPath, first.tempWav);
  EXPECT_NE(first.tempWav, second.tempWav);
  EXPECT_EQ(QFileInfo(first.tempWav).absolutePath(), QDir(temp_).absolutePath());
  EXPECT_TRUE(QFileInfo(first.tempWav).fileName().startsWith("temp_My"));
  EXPECT_EQ(recordedArguments(lame), Mp3Encoder::DecodeArguments(mp3, second.tempWav));
  EXPECT_TRUE(QFile::exists(first.tempWav));
  const QString decoded = first.tempWav;
  // A second removeTemporary on the same sound must be harmless.
  first.removeTemporary();
  first.removeTemporary();
  EXPECT_FALSE(QFile::exists(decoded));
  second.removeTemporary();
  EXPECT_TRUE(QDir(temp_).isEmpty());
}

// First no lame is on PATH, then one that fails, then one that fails after writing part of the
// file; that partial temporary must be deleted too.
TEST_F(ScriptSoundTest, Mp3DoesNothingWithoutTheEncoderOrWhenDecodingGivesNoSound) {
  const QString mp3 = "\"" + touch("song.mp3") + "\"";
  EXPECT_EQ(ScriptSound::prepare(mp3, QString()).problem,
            "an MP3 sound needs the lame package to be decoded");
  writeRecordingProgram(folder_, "lame", "exit 1");
  EXPECT_EQ(ScriptSound::prepare(mp3, QString()).problem, "the MP3 sound could not be decoded");
  // A decoder that failed after writing part of the sound: that part is not played.
  writeRecordingProgram(folder_, "lame", "printf 'RIFF' > \"$3\"; exit 1");
  EXPECT_EQ(ScriptSound::prepare(mp3, QString()).problem, "the MP3 sound could not be decoded");
  EXPECT_TRUE(QDir(temp_).isEmpty());
}

}  // namespace
