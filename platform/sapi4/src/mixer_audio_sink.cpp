// The sound device through the process's audio mixer. The mixer takes sound at once and plays it
// at the device's pace; marks after each piece tell how far it has played, so write() can keep
// only a short stretch ahead of the listener, as a device's buffer would.
#include <audio/devices.h>
#include <audio/mixer.h>

#include <sapi4/audio_sink.h>
#include <condition_variable>
#include <mutex>

namespace sapi4 {
namespace {

constexpr double kAheadSeconds = 0.1;

struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  size_t written = 0;  // samples handed to the mixer
  size_t played = 0;   // samples the mix has gone past
};

class MixerSink : public AudioSink {
 public:
  explicit MixerSink(std::string deviceId) : deviceId_(std::move(deviceId)) {}
  ~MixerSink() override { close(); }

  bool open(int sampleRate) override {
    if (sampleRate <= 0) return false;
    close();
    channel_ = audio::Mixer::instance().openChannel(deviceId_, audio::WaveFormat{sampleRate, 16, 1});
    if (!channel_) return false;
    rate_ = sampleRate;
    progress_ = std::make_shared<Progress>();
    return true;
  }

  bool write(const int16_t* samples, size_t count) override {
    if (!channel_) return false;
    channel_->write({reinterpret_cast<const uint8_t*>(samples), count * sizeof(int16_t)});
    size_t mark;
    {
      std::lock_guard lock(progress_->mutex);
      mark = progress_->written += count;
    }
    // Runs on the mixer's thread.
    channel_->mark([progress = progress_, mark](bool) {
      std::lock_guard lock(progress->mutex);
      progress->played = std::max(progress->played, mark);
      progress->changed.notify_all();
    });
    const size_t ahead = static_cast<size_t>(rate_ * kAheadSeconds);
    std::unique_lock lock(progress_->mutex);
    progress_->changed.wait(lock, [&] { return progress_->written <= progress_->played + ahead; });
    return true;
  }

  void drain() override {
    if (!channel_) return;
    std::unique_lock lock(progress_->mutex);
    progress_->changed.wait(lock, [&] { return progress_->played >= progress_->written; });
  }

  void abort() override {
    if (channel_) channel_->clear();  // pending marks are called at once, so no wait is left hanging
  }

  void close() override {
    abort();
    channel_.reset();
    rate_ = 0;
  }

 private:
  std::string deviceId_;
  std::shared_ptr<audio::Channel> channel_;
  std::shared_ptr<Progress> progress_;
  int rate_ = 0;
};

}  // namespace

std::unique_ptr<AudioSink> makeDeviceSink(const std::string& deviceId) {
  return std::make_unique<MixerSink>(deviceId);
}

AudioSinkFactory defaultDeviceSinkFactory() {
  return [] { return makeDeviceSink(audio::defaultOutputDevice().id); };
}

}  // namespace sapi4
