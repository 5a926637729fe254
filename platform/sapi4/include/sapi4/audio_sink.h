// Where the engine's sound goes when no output file is set: the sound device. A sink is used by
// the engine's worker thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sapi4 {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // 16-bit signed mono samples at the given rate.
  virtual bool open(int sampleRate) = 0;
  // Blocks about as long as the samples take to play.
  virtual bool write(const int16_t* samples, size_t count) = 0;
  // Waits until everything written has been heard.
  virtual void drain() = 0;
  // Drops what is still buffered, at once.
  virtual void abort() = 0;
  virtual void close() = 0;
};

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

// A sink on an output device of the audio layer (its ids: audio/devices.h), played through the
// process's mixer at the device's pace.
std::unique_ptr<AudioSink> makeDeviceSink(const std::string& deviceId);
// What new flite controls play on: the audio layer's default output (a null output that keeps
// real time on a machine without sound, the file sink when $AUDIO_SINK_FILE is set).
AudioSinkFactory defaultDeviceSinkFactory();

}  // namespace sapi4
