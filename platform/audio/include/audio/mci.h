// A small media control interpreter for in-memory recording buffers ("waveaudio" devices).
//
// Summary: an Mci takes command strings ("open new type waveaudio alias Buf", "record Buf",
// "stop Buf", "play Buf from 0", "save Buf \"file.wav\"", "set Buf time format ms",
// "status Buf length", "close Buf", "close all", "pause Buf", "resume Buf") and a few structured
// commands addressed by device id (mode query, input/output device, wave format). Each command
// returns 0 on success or one of the kMciErr numbers. A buffer records from an input device of
// devices.h (the file source $AUDIO_SOURCE_FILE first when set) on a thread of its own and plays
// through the mixer; the caller learns of the end of a playback by polling the mode.
// MciSession is the real interpreter; Mci is the seam a logging or fake one can take its place at.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace audio {

// Device modes, as the mode query and "status <alias> mode" report them.
inline constexpr uint32_t kMciModeNotReady = 524;
inline constexpr uint32_t kMciModeStop = 525;
inline constexpr uint32_t kMciModePlay = 526;
inline constexpr uint32_t kMciModeRecord = 527;
inline constexpr uint32_t kMciModeSeek = 528;
inline constexpr uint32_t kMciModePause = 529;

// Failures (our own numbers; 0 is success).
inline constexpr uint32_t kMciOk = 0;
inline constexpr uint32_t kMciErrUnknownCommand = 1;
inline constexpr uint32_t kMciErrUnknownDevice = 2;  // no device of that alias or id
inline constexpr uint32_t kMciErrBadArgument = 3;    // missing, unknown or malformed keyword
inline constexpr uint32_t kMciErrAliasInUse = 4;
inline constexpr uint32_t kMciErrWrongMode = 5;  // e.g. changing the format while recording
inline constexpr uint32_t kMciErrOutOfRange = 6;
inline constexpr uint32_t kMciErrNoInput = 7;         // the input device cannot be opened
inline constexpr uint32_t kMciErrFile = 8;            // the file cannot be written
inline constexpr uint32_t kMciErrReturnTooSmall = 9;  // the answer does not fit the return size
inline constexpr uint32_t kMciErrNoOutput = 10;       // the output device cannot be opened

// The wave format record of setWaveFormat.
struct MciWaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  bool operator==(const MciWaveFormat&) const = default;
};

struct MciReply {
  uint32_t error = kMciOk;
  std::string text;  // the command's answer, e.g. "1500" for a length
};

class Mci {
 public:
  virtual ~Mci() = default;
  // Runs a command string. The answer must fit returnSize characters less one; with a returnSize
  // of 0 the answer is dropped.
  virtual MciReply sendString(const std::string& command, size_t returnSize) = 0;
  // The id of the open device of that alias; 0 when there is none.
  virtual uint32_t deviceId(const std::string& alias) = 0;
  // The mode of a device (kMciMode...).
  virtual uint32_t statusMode(uint32_t deviceId, uint32_t& mode) = 0;
  // Index into inputDevices() / outputDevices().
  virtual uint32_t setWaveInput(uint32_t deviceId, uint32_t input) = 0;
  virtual uint32_t setWaveOutput(uint32_t deviceId, uint32_t output) = 0;
  // PCM only: 8 or 16 bits, 1 or 2 channels; the block and byte rate must agree with them.
  // Refused while recording or playing, and once the buffer holds sound.
  virtual uint32_t setWaveFormat(uint32_t deviceId, const MciWaveFormat& format) = 0;
};

struct WaveBuffer;

class MciSession : public Mci {
 public:
  MciSession();
  ~MciSession() override;  // closes every device
  MciSession(const MciSession&) = delete;
  MciSession& operator=(const MciSession&) = delete;

  // The process's interpreter.
  static MciSession& instance();

  MciReply sendString(const std::string& command, size_t returnSize) override;
  uint32_t deviceId(const std::string& alias) override;
  uint32_t statusMode(uint32_t deviceId, uint32_t& mode) override;
  uint32_t setWaveInput(uint32_t deviceId, uint32_t input) override;
  uint32_t setWaveOutput(uint32_t deviceId, uint32_t output) override;
  uint32_t setWaveFormat(uint32_t deviceId, const MciWaveFormat& format) override;

 private:
  std::shared_ptr<WaveBuffer> byAlias(const std::string& alias) const;
  std::shared_ptr<WaveBuffer> byId(uint32_t id) const;
  MciReply run(const std::string& command);

  std::map<uint32_t, std::shared_ptr<WaveBuffer>> devices_;
  uint32_t nextId_ = 1;
};

}  // namespace audio
