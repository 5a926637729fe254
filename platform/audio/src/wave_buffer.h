// One in-memory recording buffer of the media control interpreter (see audio/mci.h): records
// from an input device on a thread of its own, plays through the mixer, saves as a WAV file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_format.h"
#include "audio/mci.h"

namespace audio {

class CaptureStream;
class Channel;

struct WaveBuffer {
  WaveBuffer(uint32_t id, std::string alias);
  ~WaveBuffer();
  WaveBuffer(const WaveBuffer&) = delete;
  WaveBuffer& operator=(const WaveBuffer&) = delete;

  uint32_t mode();
  uint32_t record();
  uint32_t stop();
  uint32_t pause();
  uint32_t resume();
  uint32_t play(uint64_t fromByte);
  uint32_t save(const std::filesystem::path& file);
  uint32_t setFormat(const WaveFormat& wanted);
  uint32_t setInput(uint32_t index);
  uint32_t setOutput(uint32_t index);

  WaveFormat format() const;
  uint64_t lengthBytes() const;
  uint64_t positionBytes();

  const uint32_t id;
  const std::string alias;
  bool timeInMs = true;  // the time format of positions and lengths: milliseconds, else bytes

 private:
  void endRecording();
  void endPlayback();
  void captureLoop();

  mutable std::mutex mutex_;  // guards samples_ and paused_ against the recording thread
  // The waveaudio device's own default: 11 kHz, 8 bit, mono.
  WaveFormat format_{11025, 8, 1};
  std::vector<uint8_t> samples_;
  bool paused_ = false;
  uint32_t mode_ = kMciModeStop;
  int input_ = -1;   // index into inputDevices(); -1 for the first
  int output_ = -1;  // index into outputDevices(); -1 for the default output
  std::unique_ptr<CaptureStream> capture_;
  std::thread captureThread_;
  std::shared_ptr<Channel> channel_;
  std::shared_ptr<std::atomic<bool>> playDone_;
  uint64_t playFrom_ = 0;
  uint64_t position_ = 0;
  std::chrono::steady_clock::time_point playStart_;
};

}  // namespace audio
