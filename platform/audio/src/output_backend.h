// Where a device mixer sends its mix: a PortAudio stream, the null output or the file sink.
// All run on the mixer's thread; write() returns when the device has taken the frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/audio_format.h"

namespace audio {

class OutputBackend {
 public:
  virtual ~OutputBackend() = default;
  // The mix's format: 16-bit samples at the device's rate and with its channels (at most two).
  const WaveFormat& format() const { return format_; }
  // Whole frames, channels interleaved.
  virtual void write(std::span<const int16_t> samples) = 0;
  // Called when the mix runs dry, so a paced output can restart its clock.
  virtual void idle() {}
  // True for an output that takes frames as fast as they come: the mix follows the process clock
  // instead (see mix_timeline.h).
  virtual bool followsClock() const { return false; }

 protected:
  explicit OutputBackend(const WaveFormat& format) : format_(format) {}
  WaveFormat format_;
};

// What the mix runs at unless a device asks for another rate: 48 kHz stereo, which carries every
// sound the system plays without losing its channels or its highest tones.
inline constexpr WaveFormat kMixFormat{48000, 16, 2};

// The backend for a device id; an id that cannot be opened gives the null output.
std::unique_ptr<OutputBackend> openOutputBackend(const std::string& deviceId);

}  // namespace audio
