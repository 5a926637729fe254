// A sound device that is silent but keeps real time, like a card with a short buffer: writes
// return once the buffer has room, and draining waits until everything would have been heard.
#include <chrono>
#include <thread>

#include <sapi4/audio_sink.h>

namespace sapi4 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBuffer{100};

class NullDeviceSink : public AudioSink {
 public:
  bool open(int sampleRate) override {
    if (sampleRate <= 0) return false;
    rate_ = sampleRate;
    written_ = 0;
    start_ = Clock::now();
    return true;
  }

  bool write(const int16_t*, size_t count) override {
    if (rate_ <= 0) return false;
    // After an underrun (a pause, a slow synthesis) playing starts again from now.
    if (Clock::now() > playedAt(written_)) start_ = Clock::now() - duration(written_);
    written_ += count;
    std::this_thread::sleep_until(playedAt(written_) - kBuffer);
    return true;
  }

  void drain() override {
    if (rate_ > 0) std::this_thread::sleep_until(playedAt(written_));
  }
  void abort() override { written_ = 0; }
  void close() override { rate_ = 0; }

 private:
  Clock::duration duration(size_t frames) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / rate_));
  }
  Clock::time_point playedAt(size_t frames) const { return start_ + duration(frames); }

  int rate_ = 0;
  size_t written_ = 0;
  Clock::time_point start_;
};

}  // namespace

std::unique_ptr<AudioSink> makeNullDeviceSink() {
  return std::make_unique<NullDeviceSink>();
}

AudioSinkFactory defaultDeviceSinkFactory() {
  return makeNullDeviceSink;
}

}  // namespace sapi4
