// Audio streams of the speech API: the file stream, the memory stream and a voice's device output.
//
// Summary: every stream has a public Format whose Type is an audio format type (audio/audio_format.h).
// SpFileStream: set Format.Type, then Open(path, SSFMCreateForWrite) creates a PCM WAV file in that
// format (exact 44-byte header, kept correct while it grows) and Close() ends it; Open(path,
// SSFMOpenForRead) reads a WAV file (fmt chunks of 16 or 18 bytes) and sets Format.Type from its
// header. A file or memory stream can be a voice's AudioOutputStream (sound is written as fast as it
// is made and events come at once) and the input of SpVoice::SpeakStream. SpMMAudioOut is what a
// voice plays to when its output is an audio device; its Format.Type is the format the voice
// renders in before the mixer plays it. Streams may be written by a voice's thread while the UI
// thread reads them: every member is thread-safe.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "audio/audio_format.h"
#include "audio/wav_file.h"
#include "sapi/constants.h"

namespace sapi {

struct SpAudioFormat {
  long Type = audio::kFormat22kHz16BitMono;
};

class SpBaseStream {
 public:
  virtual ~SpBaseStream() = default;

  // The stream's format. Set it before opening a file for writing or before handing the stream to
  // a voice; reading a file sets it from the file.
  SpAudioFormat Format;

  // Sample bytes; answers the count written or read (0 on a closed stream).
  virtual long Write(std::span<const uint8_t> bytes) = 0;
  virtual long Read(std::span<uint8_t> bytes) = 0;
  // Moves the read/write position (in sample bytes, header excluded); answers the new position.
  virtual int64_t Seek(int64_t position, long origin = SSSPTRelativeToStart) = 0;

  // The wave format the stream really holds: for a file read, the file's own format even when no
  // format type names it; otherwise the PCM format of Format.Type.
  virtual std::optional<audio::WaveFormat> waveFormat() const;
  virtual bool isDeviceOutput() const { return false; }

 protected:
  mutable std::mutex mutex_;
};

class SpFileStream : public SpBaseStream {
 public:
  SpFileStream() = default;
  ~SpFileStream() override;

  // False when the file cannot be opened or created, when reading a file that is not a PCM WAV
  // file, or when writing with a Format.Type that is not PCM. doEvents is accepted and ignored.
  bool Open(const QString& path, long mode = SSFMOpenForRead, bool doEvents = false);
  // False when a file being written is not whole: a write or its completion failed (a full disk).
  bool Close();
  bool isOpen() const;
  // A write into the file failed since it was opened.
  bool writeFailed() const;

  long Write(std::span<const uint8_t> bytes) override;
  long Read(std::span<uint8_t> bytes) override;
  int64_t Seek(int64_t position, long origin = SSSPTRelativeToStart) override;
  std::optional<audio::WaveFormat> waveFormat() const override;

 private:
  std::FILE* readFile_ = nullptr;
  audio::WavInfo readInfo_;
  uint64_t readPos_ = 0;
  audio::WavWriter writer_;
  bool writeFailed_ = false;
};

class SpMemoryStream : public SpBaseStream {
 public:
  long Write(std::span<const uint8_t> bytes) override;
  long Read(std::span<uint8_t> bytes) override;
  int64_t Seek(int64_t position, long origin = SSSPTRelativeToStart) override;

  std::vector<uint8_t> GetData() const;
  void SetData(std::vector<uint8_t> bytes);

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// A voice's output to an audio device (created by SpVoice; see SpVoice::AudioOutputStream).
class SpMMAudioOut : public SpBaseStream {
 public:
  explicit SpMMAudioOut(std::string deviceId) : deviceId_(std::move(deviceId)) {}
  const std::string& deviceId() const { return deviceId_; }
  bool isDeviceOutput() const override { return true; }
  // Sound reaches the device only through a voice; direct reads and writes do nothing.
  long Write(std::span<const uint8_t>) override { return 0; }
  long Read(std::span<uint8_t>) override { return 0; }
  int64_t Seek(int64_t, long) override { return 0; }

 private:
  std::string deviceId_;
};

}  // namespace sapi
