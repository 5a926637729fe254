// The one audio mixer: every sound of the process (voices, sounds played over them, tones) plays
// through it, so a second voice can speak over the first.
//
// Summary: Mixer::instance().openChannel(deviceId, format) gives a Channel that accepts sample bytes
// in its own format and marks. The mixer keeps one mixing thread per output device in use; it
// converts each channel to the device's format (48 kHz stereo unless the device wants another
// rate, resampled by libswresample, one resampler stream per channel; mono plays at full level on
// both sides), adds the channels that have sound and are not paused, each at its own volume, and
// writes the sum to the device. A real device and the null output pace the mix by playing it; the
// file sink follows the process clock, so the file records what a device would have played and
// when: a silence between two sounds is written as silence, and what is queued when the mixer is
// shut down (or the process ends) is written before the file is closed. A mark is called on the
// mixing thread when the mix reaches its place in the channel: that is how word events are timed
// to playback.
// Channels are thread-safe; a channel whose device cannot be opened falls back to the null output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "audio/audio_format.h"

namespace audio {

struct MixerState;

class Channel {
 public:
  // A mark's callback: reached is true when the mix got to it, false when clear() dropped it.
  using Mark = std::function<void(bool reached)>;

  virtual ~Channel() = default;
  const WaveFormat& format() const { return format_; }

  virtual void write(std::span<const uint8_t> samples) = 0;
  virtual void mark(Mark callback) = 0;
  // A paused channel keeps what it holds and plays nothing until resumed.
  virtual void setPaused(bool paused) = 0;
  // Scales each side of what the channel plays from this moment on (1.0 plays it as it is); the
  // change is made as the sound is mixed, not to what was queued before.
  virtual void setVolume(double left, double right) = 0;
  // Drops every sound not yet played; each mark not yet reached is called with reached = false.
  // On the file sink, sound the clock says was already playing is still written.
  virtual void clear() = 0;
  // Nothing left to play and no mark pending.
  virtual bool drained() const = 0;

 protected:
  explicit Channel(const WaveFormat& format) : format_(format) {}
  WaveFormat format_;
};

class Mixer {
 public:
  static Mixer& instance();

  // A channel on the output device with that id (see devices.h); an unknown id plays on the default
  // output. When the last shared_ptr to it goes, the channel is cleared and leaves the mix.
  // nullptr when the device's mixing thread cannot be started (the system has no thread to give).
  std::shared_ptr<Channel> openChannel(const std::string& deviceId, const WaveFormat& format);

  // Returns once every mix that follows the clock (the file sink) has mixed up to the clock's time,
  // or a few seconds have passed. A headless player that steps a fake clock calls it after each step:
  // the sound it queued ahead is taken as the clock goes, instead of heaping up in the channels while
  // the mixing thread falls behind. Outputs that play in real time are not waited for.
  void waitUntilMixed();

  // Stops every mixing thread and closes the devices, so that the next channel opens its device
  // afresh; the file sink first writes what its channels hold. Channels still open then play
  // nothing; close them first.
  void shutdown();

 private:
  Mixer() = default;
  std::shared_ptr<MixerState> deviceMixer(const std::string& deviceId);
};

}  // namespace audio
