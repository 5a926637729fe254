/*
 * Tests how the MP3 encoder is found, which arguments it is given, and that encoding and decoding
 * run it. Fakes that record their arguments are written into fresh folders and chosen through
 * ORABEL_PROGRAM_DIR and PATH. The last test uses the installed encoder and skips when there is
 * none. Encoding goes through an EncoderPool, as a render does, so the result is the EncodeEnd its
 * callback reports.
 */
#include "encoder/mp3_encoder.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>

#include <cmath>

#include "encoder/mp3_encoder_pool.h"
#include "support/tests/outside_program_fakes.h"

namespace {

using namespace outside_program_fakes;
using Mp3Encoder::EncodeEnd;

// Encodes in the background, as a render does, and waits for the end.
EncodeEnd encode(const Mp3Encoder::EncodeJob& job, KelStartProgram::Priority priority) {
  // This stays NotStarted unless the pool's callback reports an end; waitForAll with an empty stop
  // test returns after the job has ended.
  EncodeEnd result = EncodeEnd::NotStarted;
  Mp3Encoder::EncoderPool pool([&](const Mp3Encoder::EncodeJob&, EncodeEnd end) { result = end; });
  pool.add(job, priority);
  pool.waitForAll({});
  return result;
}

// The program folder wins over PATH. With the program in neither, the path is empty, the encoder
// counts as absent and Decode fails.
TEST(Mp3Encoder, FoundInTheProgramFolderFirstThenOnPath) {
  QString programFolder = freshFolder(QStringLiteral("program folder"));
  QString pathFolder = freshFolder(QStringLiteral("on path"));
  QString inFolder = writeRecordingProgram(programFolder, QStringLiteral("lame"));
  QString onPath = writeRecordingProgram(pathFolder, QStringLiteral("lame"));
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", programFolder);
  ScopedEnvironment path("PATH", pathFolder);

  EXPECT_EQ(Mp3Encoder::ProgramPath(), inFolder);
  QFile::remove(inFolder);
  EXPECT_EQ(Mp3Encoder::ProgramPath(), onPath);
  QFile::remove(onPath);
  EXPECT_EQ(Mp3Encoder::ProgramPath(), QString());
  EXPECT_FALSE(Mp3Encoder::IsPresent());
  EXPECT_FALSE(Mp3Encoder::Decode(QStringLiteral("a.mp3"), QStringLiteral("a.wav")));
}

TEST(Mp3Encoder, ArgumentVectors) {
  Mp3Encoder::EncodeJob job;
  job.averageBitRate = 64;
  job.title = QStringLiteral("003_book");
  job.comment = QStringLiteral("Spoken by Orabel-TTS");
  job.wavPath = QStringLiteral("/tmp/my \"best\" book/003_book.wav");
  job.mp3Path = QStringLiteral("/tmp/my \"best\" book/003_book.mp3");
  EXPECT_EQ(Mp3Encoder::EncodeArguments(job),
            QStringList({"-q0", "--abr", "64", "--tt", "003_book", "--ta", "Orabel-TTS", "--tc",
                         "Spoken by Orabel-TTS", "--id3v2-only", "/tmp/my \"best\" book/003_book.wav",
                         "/tmp/my \"best\" book/003_book.mp3"}));

  // No quality option checked: the encoder's defaults; relative names that look like options are
  // given with their folder.
  job.averageBitRate = 0;
  // A relative name starting with "-" would be read as an option, so it gets "./": "-" becomes
  // "./-" and "--abr 8.mp3" becomes "./--abr 8.mp3".
  job.wavPath = QStringLiteral("-");
  job.mp3Path = QStringLiteral("--abr 8.mp3");
  EXPECT_EQ(Mp3Encoder::EncodeArguments(job),
            QStringList({"--tt", "003_book", "--ta", "Orabel-TTS", "--tc", "Spoken by Orabel-TTS",
                         "--id3v2-only", "./-", "./--abr 8.mp3"}));

  // Apostrophes and case pass through unchanged, each path one argument, with no shell quoting.
  EXPECT_EQ(Mp3Encoder::DecodeArguments(QStringLiteral("/music/it's a song.mp3"),
                                        QStringLiteral("/music/temp_IT'S A SONG.wav")),
            QStringList({"--decode", "/music/it's a song.mp3", "/music/temp_IT'S A SONG.wav"}));
}

TEST(Mp3Encoder, EncodeAndDecodeRunTheProgramWithThoseArguments) {
  QString folder = freshFolder(QStringLiteral("fake encoder"));
  QString lame = writeRecordingProgram(folder, QStringLiteral("lame"));
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", folder);

  Mp3Encoder::EncodeJob job{24, QStringLiteral("title"), QStringLiteral("credit"), QStringLiteral("a b.wav"),
                            QStringLiteral("a b.mp3")};
  // Even at Idle priority the fake succeeds, and it received exactly the encode arguments.
  EXPECT_EQ(encode(job, KelStartProgram::Priority::Idle), EncodeEnd::Succeeded);
  EXPECT_EQ(recordedArguments(lame), Mp3Encoder::EncodeArguments(job));
  EXPECT_TRUE(Mp3Encoder::Decode(QStringLiteral("s.mp3"), QStringLiteral("temp_S.wav")));
  EXPECT_EQ(recordedArguments(lame),
            Mp3Encoder::DecodeArguments(QStringLiteral("s.mp3"), QStringLiteral("temp_S.wav")));
}

// A short mono 16-bit sine tone, 22050 Hz.
void writeToneWav(const QString& path) {
  constexpr int kRate = 22050;
  // kRate / 5 is 4410 samples, a fifth of a second.
  constexpr int kSamples = kRate / 5;
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // The RIFF size is the 36 header bytes after it plus the data: 36 + 2 * 4410 = 8856.
  out << quint32(36 + 2 * kSamples);
  out.writeRawData("WAVEfmt ", 8);
  // The 16-byte format chunk: PCM (1), one channel, 22050 Hz, byte rate 2 * 22050 = 44100, block
  // align 2, 16 bits.
  out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(2 * kRate) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(2 * kSamples);
  for (int i = 0; i < kSamples; ++i) out << qint16(8000 * std::sin(i * 2 * M_PI * 440 / kRate));
}

QByteArray head(const QString& path, int bytes) {
  QFile file(path);
  // An unreadable file gives an empty array, so the comparisons fail instead of the test stopping.
  return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

TEST(Mp3Encoder, RealEncoderWritesAndReadsFilesWithBlanksAndQuotes) {
  // An empty program folder leaves only PATH to find the encoder, so the installed one runs.
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", freshFolder(QStringLiteral("empty program folder")));
  if (!Mp3Encoder::IsPresent()) GTEST_SKIP() << "the MP3 encoder is not installed";
  QString folder = freshFolder(QStringLiteral("it's a \"real\" encoder"));
  Mp3Encoder::EncodeJob job{24, QStringLiteral("001_tone"), QStringLiteral("credit"),
                            folder + QStringLiteral("/001 tone.wav"),
                            folder + QStringLiteral("/001 tone.mp3")};
  writeToneWav(job.wavPath);

  ASSERT_EQ(encode(job, KelStartProgram::Priority::Normal), EncodeEnd::Succeeded);
  // --id3v2-only puts an ID3v2 tag first, and its header starts with "ID3".
  EXPECT_EQ(head(job.mp3Path, 3), QByteArray("ID3"));
  QString decoded = folder + QStringLiteral("/temp_001 TONE.wav");
  ASSERT_TRUE(Mp3Encoder::Decode(job.mp3Path, decoded));
  EXPECT_EQ(head(decoded, 4), QByteArray("RIFF"));
}

}  // namespace
