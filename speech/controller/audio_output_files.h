// The files a render writes: the main voice's output stream into a WAV file, the older engine's
// line files played into that stream, and a finished part moved into place or encoded to MP3 in
// the background while the render goes on.
//
// The voices come through the render's voices port, the user's choices from the render's options;
// the abort flag is the render's, which a file that cannot be made raises. Everything here runs on
// the user-interface thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "audio/audio_format.h"
#include "encoder/mp3_encoder_pool.h"
#include "encoder/streamed_encoding.h"

namespace sapi {
class SpVoice;
class SpFileStream;
}  // namespace sapi
namespace sapi4 {
class EngineControl;
}

// The checked item of "Select mp3 format".
enum class Mp3Quality { None, OptimizeSize, Balanced, OptimizeQuality };

struct VoiceProsody {
  int32_t volume = 50;  // 0 to 100
  int32_t speed = 0;    // -10 to 10
  int32_t pitch = 0;    // -10 to 10
};

// Where a finished part's audio ended up.
struct SavedAudio {
  bool ok = false;        // the part is where it was asked to be, in the format asked for
  QString savedPath;      // where its audio is now; "" when there was no audio to save
  int error = 0;          // why it could not go there, when the system said (an errno)
  bool document = false;  // it did not go there because that is the rendered document
};

// A part that could not be encoded: the MP3 it was to become, and where its audio is now ("" when
// there was none).
struct UnencodedPart {
  QString mp3Path;
  QString savedPath;
  int error = 0;              // why the finished MP3 could not take its name, when that was what failed
  bool document = false;      // its name leads to the rendered document
  bool inputRefused = false;  // the encoder stopped taking the sound before its end
};

struct RenderOptions;
class RenderVoicesPort;

class AudioOutputFiles {
 public:
  // `options` and `abort` are read (and `abort` raised) as they are at each call.
  AudioOutputFiles(RenderVoicesPort& voices, const RenderOptions& options, bool& abort);
  ~AudioOutputFiles();
  AudioOutputFiles(const AudioOutputFiles&) = delete;
  AudioOutputFiles& operator=(const AudioOutputFiles&) = delete;

  // The output of the engine in use goes to `path` (replaced when it exists). False when the file
  // cannot be made: the render's abort is then posted and the voice keeps its own output.
  bool OpenAudioOutputFile(const QString& path);
  // False when the main voice's file was not written whole (a write or its completion failed).
  bool CloseAudioOutputFile();
  // The main voice writes into a fresh WAV file at `path`, whatever the engine. False when an old
  // file of that name cannot be removed or the new one cannot be made (nothing is opened).
  bool OpenWavFileStream(const QString& path);
  bool CloseWavFileStream();
  // Writes `milliseconds` of silence in the output's own format into the main voice's file, as
  // samples rather than engine markup, which an engine may drop. False when nothing was written.
  bool WriteSilence(int milliseconds);
  // Plays a WAV file into the main voice's current output, then deletes it. A missing or
  // unreadable file adds nothing and stays where it is. False when nothing was appended.
  bool AppendWavFile(const QString& path);
  // Hands a finished WAV to an encoder in the background, which writes `mp3Path`; the WAV is then
  // deleted. `wavPath` is free again at once, for the next part. The encoder writes a temporary
  // file that replaces an old `mp3Path` only when it is complete. When the encoder is missing,
  // fails, stops taking the sound it is fed before its end (whatever its exit status) or is
  // stopped by an abort, the WAV is kept beside the MP3's name as ".wav".
  void EncodeMp3(const QString& wavPath, const QString& mp3Path);
  // The main voice's next file (OpenAudioOutputFile) is to become `mp3Path`: an encoder is fed its
  // sound as it is written, and EncodeMp3 of that file then only waits for the encoder's end.
  // Without an encoder, or for sound that is not 16-bit, the file is encoded once it is whole.
  void EncodeMp3WhileWriting(const QString& mp3Path);
  // Waits, events processed, until every part handed to the encoders is done; an abort stops
  // those still running. `progressed` is told how far the encoders have come, at the start, on
  // each change and at the end. The result: the parts that could not be encoded, in the order
  // they were handed over, leaving out those an abort ended.
  std::vector<UnencodedPart> FinishMp3Encoding(
      const std::function<void(const Mp3Encoder::EncodingProgress&)>& progressed = {});
  // Where the WAVs of the parts an abort kept from their encoder went, in the order they ended; the
  // list is emptied.
  std::vector<QString> takeKeptOnAbort() { return std::exchange(keptOnAbort_, {}); }
  // Moves a finished WAV to `target`. When it cannot go there (the name is taken, the folder
  // refuses), the audio is kept under a free name beside the target and ok is false.
  SavedAudio MoveOutputPart(const QString& source, const QString& target);
  // The same, but a file already at `target` is replaced, in one step, by the finished one; a
  // `target` that is a link keeps being one, and the file it leads to is replaced.
  // A `target` that leads to the document (a link re-pointed at it while the render ran) is never
  // replaced: the audio is kept beside it and `document` is set.
  SavedAudio ReplaceOutput(const QString& source, const QString& target);
  // The file the render reads, which ReplaceOutput never replaces ("" for none).
  void setDocument(const QString& document) { document_ = document; }

  bool isStreamOpen() const;
  // Sound bytes in the main voice's file since it was opened (0 with none open).
  int64_t audioBytes() const;
  // Characters spoken into the main voice's file since it was opened, as the render counts them.
  void countSpoken(int64_t characters) { spokenCharacters_ += characters; }
  int64_t spokenCharacters() const { return spokenCharacters_; }
  // A write into the main voice's file failed since it was opened.
  bool outputWriteFailed() const;
  // The encoder's quality options for the checked item and the engine in use (0: its defaults).
  static int AverageBitRate(Mp3Quality quality, bool sapi4);
  // The ID3 comment of every MP3 the program writes.
  static QString CreditText();
  // An encoder fed as its file was written, and not handed over, is ended and its file goes. An
  // abort does this at once: the part being written is kept as WAV, and a line whose sound waits for
  // a stalled encoder is let go.
  void dropStreamedEncoding();

 private:
  bool openVoiceStream(const QString& path);
  bool closeVoiceStream();
  void applySapi4RenderProsody();
  sapi::SpVoice& voice();
  // The older engine's control while it is the engine in use, else nullptr.
  sapi4::EngineControl* sapi4Engine();
  KelStartProgram::Priority encoderPriority();
  void mp3Encoded(const Mp3Encoder::EncodeJob& job, Mp3Encoder::EncodeEnd end);
  // The job of an MP3 the encoder writes beside `mp3Path`, so that an old file of that name stays
  // until the new one is whole.
  Mp3Encoder::EncodeJob encodeJob(const QString& wavPath, const QString& mp3Path);
  // Starts the encoder fed by the file of that format being opened at `wavPath`, when it can.
  void startStreamedEncoding(const QString& wavPath, const QString& mp3Path, const audio::WaveFormat& format);

  RenderVoicesPort& voices_;
  const RenderOptions& options_;
  bool& abort_;
  std::shared_ptr<sapi::SpFileStream> OutputFileStream;
  int64_t spokenCharacters_ = 0;
  // The parts handed to the encoders, numbered in that order, and those that failed, by number.
  std::map<QString, int> encodeOrder_;
  // The MP3 each encoder's temporary file becomes.
  std::map<QString, QString> mp3Targets_;
  std::map<int, UnencodedPart> unencoded_;
  std::vector<QString> keptOnAbort_;
  Mp3Encoder::EncoderPool encoders_;
  QString document_;
  QString streamTarget_;  // the MP3 of the next file, when it is encoded as it is written
  std::shared_ptr<Mp3Encoder::StreamedEncoding> streamed_;
};
