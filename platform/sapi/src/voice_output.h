// Where a voice's sound goes: a mixer channel on an audio device, or a stream (file or memory).
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "audio/audio_format.h"
#include "audio/mixer.h"
#include "sapi/stream.h"

namespace sapi {

class VoiceOutput {
 public:
  using Mark = audio::Channel::Mark;
  virtual ~VoiceOutput() = default;
  const audio::WaveFormat& format() const { return format_; }
  // Sample bytes in format(). Called on the thread playing the stream.
  virtual void write(std::span<const uint8_t> bytes) = 0;
  // Called when the sound written so far has been played (device) or at once (stream).
  virtual void mark(Mark mark) = 0;
  virtual void clear() = 0;
  virtual void setPaused(bool paused) = 0;
  // A device paces itself and pauses in the mixer; a stream is paused by holding back the writer.
  virtual bool isDevice() const = 0;

 protected:
  explicit VoiceOutput(const audio::WaveFormat& format) : format_(format) {}
  audio::WaveFormat format_;
};

class DeviceOutput : public VoiceOutput {
 public:
  DeviceOutput(const std::string& deviceId, const audio::WaveFormat& format)
      : VoiceOutput(format), channel_(audio::Mixer::instance().openChannel(deviceId, format)) {}
  void write(std::span<const uint8_t> bytes) override { channel_->write(bytes); }
  void mark(Mark mark) override { channel_->mark(std::move(mark)); }
  void clear() override { channel_->clear(); }
  void setPaused(bool paused) override { channel_->setPaused(paused); }
  bool isDevice() const override { return true; }

 private:
  std::shared_ptr<audio::Channel> channel_;
};

class StreamOutput : public VoiceOutput {
 public:
  StreamOutput(std::shared_ptr<SpBaseStream> stream, const audio::WaveFormat& format)
      : VoiceOutput(format), stream_(std::move(stream)) {}
  void write(std::span<const uint8_t> bytes) override { stream_->Write(bytes); }
  void mark(Mark m) override { m(true); }
  void clear() override {}
  void setPaused(bool) override {}
  bool isDevice() const override { return false; }

 private:
  std::shared_ptr<SpBaseStream> stream_;
};

}  // namespace sapi
