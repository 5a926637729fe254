// Where the engine's sound goes when no output file is set: the sound device. A sink is used by
// the engine's worker thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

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

// The device sink that new flite controls use; by default a null device that plays in real time
// without making a sound, so timing and status behave as with a sound card.
AudioSinkFactory defaultDeviceSinkFactory();
std::unique_ptr<AudioSink> makeNullDeviceSink();

}  // namespace sapi4
