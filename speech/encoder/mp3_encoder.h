// The outside MP3 encoder "lame": writes the MP3 of a rendered WAV part and decodes MP3 sounds of
// the script into WAV. It is found in the program folder first, then on PATH; without it MP3
// output is refused and MP3 sound lines do nothing (the callers decide).
#pragma once

#include <QString>
#include <QStringList>

#include "support/outside_programs.h"

namespace Mp3Encoder {

inline constexpr char kProgramName[] = "lame";
inline constexpr char kArtist[] = "Orabel-TTS";

struct EncodeJob {
  int averageBitRate = 0;  // kbit/s with the highest-quality algorithm; 0 keeps the encoder's defaults
  QString title;           // ID3 title
  QString comment;         // ID3 comment: the credit sentence
  QString wavPath;
  QString mp3Path;
};

// The encoder's path, or "" when there is none.
QString ProgramPath();
bool IsPresent();

// The encoder's arguments, each file as one argument.
QStringList EncodeArguments(const EncodeJob& job);
// The arguments of an encoder that reads 16-bit little-endian samples of that rate and count of
// channels from its standard input (job.wavPath is not read) and writes job.mp3Path.
QStringList StreamEncodeArguments(const EncodeJob& job, int sampleRate, int channels);
QStringList DecodeArguments(const QString& mp3Path, const QString& wavPath);

// Decodes hidden and returns when the decoder has ended (events keep being processed meanwhile;
// an Abort calls KelStartProgram::KillStartedProgram). False when it is missing, was not started
// or failed (any status but 0); whether the output file exists is for the caller to check. Encoding runs in
// the background: EncoderPool.
bool Decode(const QString& mp3Path, const QString& wavPath);

}  // namespace Mp3Encoder
