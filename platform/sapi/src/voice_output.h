// Where a voice's sound goes: a mixer channel on an audio device, or a stream (file or memory).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "audio/audio_format.h"
#include "audio/mixer.h"
#include "sapi/stream.h"

namespace sapi {

class VoiceOutput {
 public:
  using Mark = audio::Channel::Mark;
  virtual ~VoiceOutput() = default;
  const audio::WaveFormat& format() const { return format_; }
  // Sample bytes in format(). Called on the thread playing the stream. False when the output can
  // take no sound at all (a device whose mixer could not be started); a stream tells its own faults.
  virtual bool write(std::span<const uint8_t> bytes) = 0;
  // Called when the sound written so far has been played (device) or at once (stream, or a device
  // that plays nothing).
  virtual void mark(Mark mark) = 0;
  virtual void clear() = 0;
  virtual void setPaused(bool paused) = 0;
  // A device paces itself and pauses in the mixer; a stream is paused by holding back the writer.
  virtual bool isDevice() const = 0;

 protected:
  explicit VoiceOutput(const audio::WaveFormat& format) : format_(format) {}
  audio::WaveFormat format_;
};

// Opens its mixer channel when it first plays, so that a voice that only ever speaks to files
// never starts a device or its mixing thread.
class DeviceOutput : public VoiceOutput {
 public:
  DeviceOutput(std::string deviceId, const audio::WaveFormat& format)
      : VoiceOutput(format), deviceId_(std::move(deviceId)) {}
  bool write(std::span<const uint8_t> bytes) override;
  void mark(Mark mark) override;
  void clear() override;
  void setPaused(bool paused) override;
  bool isDevice() const override { return true; }

 private:
  // The channel, opened now if it was not yet; nullptr when the device's mixer cannot be started.
  std::shared_ptr<audio::Channel> channel();

  const std::string deviceId_;
  std::mutex mutex_;  // guards channel_ and paused_; never held while the channel runs marks
  std::shared_ptr<audio::Channel> channel_;
  bool paused_ = false;
};

class StreamOutput : public VoiceOutput {
 public:
  StreamOutput(std::shared_ptr<SpBaseStream> stream, const audio::WaveFormat& format)
      : VoiceOutput(format), stream_(std::move(stream)) {}
  bool write(std::span<const uint8_t> bytes) override {
    stream_->Write(bytes);
    return true;
  }
  void mark(Mark m) override { m(true); }
  void clear() override {}
  void setPaused(bool) override {}
  bool isDevice() const override { return false; }

 private:
  std::shared_ptr<SpBaseStream> stream_;
};

}  // namespace sapi
