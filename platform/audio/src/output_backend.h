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
  // The mix is always 16-bit mono at this rate; a stereo device gets it on both channels.
  int sampleRate() const { return sampleRate_; }
  virtual void write(std::span<const int16_t> frames) = 0;
  // Called when the mix runs dry, so a paced output can restart its clock.
  virtual void idle() {}

 protected:
  explicit OutputBackend(int sampleRate) : sampleRate_(sampleRate) {}
  int sampleRate_;
};

// The backend for a device id; an id that cannot be opened gives the null output.
std::unique_ptr<OutputBackend> openOutputBackend(const std::string& deviceId);

}  // namespace audio
