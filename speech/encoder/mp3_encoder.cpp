#include "encoder/mp3_encoder.h"

#include <core/process.h>
#include <core/program_folder.h>
#include <core/text_codec.h>

namespace Mp3Encoder {
namespace {

// The encoder reads "-" as standard input and any other leading "-" as an option, so a relative
// file name that begins with one is given with its folder.
QString fileArgument(const QString& path) {
  return path.startsWith(u'-') ? QStringLiteral("./") + path : path;
}

}  // namespace

QString ProgramPath() {
  return core::fromAnsi(core::findProgram(kProgramName, core::programFolder().string()));
}

bool IsPresent() {
  return !ProgramPath().isEmpty();
}

namespace {

// The quality and the ID3 tags of every MP3 the program writes.
QStringList qualityAndTags(const EncodeJob& job) {
  QStringList arguments;
  if (job.averageBitRate > 0) {
    arguments << QStringLiteral("-q0") << QStringLiteral("--abr") << QString::number(job.averageBitRate);
  }
  arguments << QStringLiteral("--tt") << job.title << QStringLiteral("--ta") << QString::fromLatin1(kArtist)
            << QStringLiteral("--tc") << job.comment << QStringLiteral("--id3v2-only");
  return arguments;
}

}  // namespace

QStringList EncodeArguments(const EncodeJob& job) {
  return qualityAndTags(job) << fileArgument(job.wavPath) << fileArgument(job.mp3Path);
}

QStringList StreamEncodeArguments(const EncodeJob& job, int sampleRate, int channels) {
  // Raw samples as a WAV file of that format holds them; the encoder's choices then are the same,
  // and so is its sound.
  QStringList arguments{QStringLiteral("-r"),
                        QStringLiteral("-s"),
                        QString::number(sampleRate / 1000.0),
                        QStringLiteral("--bitwidth"),
                        QStringLiteral("16"),
                        QStringLiteral("--signed"),
                        QStringLiteral("--little-endian")};
  if (channels == 1) arguments << QStringLiteral("-m") << QStringLiteral("m");
  return arguments << qualityAndTags(job) << QStringLiteral("-") << fileArgument(job.mp3Path);
}

QStringList DecodeArguments(const QString& mp3Path, const QString& wavPath) {
  return {QStringLiteral("--decode"), fileArgument(mp3Path), fileArgument(wavPath)};
}

bool Decode(const QString& mp3Path, const QString& wavPath) {
  QString program = ProgramPath();
  if (program.isEmpty()) return false;
  // A decoder that failed may have left part of the sound: it is no sound to play.
  return KelStartProgram::RunHiddenProgram(program, DecodeArguments(mp3Path, wavPath),
                                           KelStartProgram::Priority::Normal) == 0;
}

}  // namespace Mp3Encoder
