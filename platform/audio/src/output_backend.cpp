#include "output_backend.h"

#include <portaudio.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/devices.h"
#include "audio/wav_file.h"
#include "portaudio_session.h"

namespace audio {
namespace {

constexpr int kMixRate = 22050;

// Plays nothing, but takes the frames at the pace a device would, so speaking lasts as long.
class NullBackend : public OutputBackend {
 public:
  NullBackend() : OutputBackend(kMixRate) {}
  void write(std::span<const int16_t> frames) override {
    auto now = std::chrono::steady_clock::now();
    if (framesSent_ == 0 || now > due()) {
      start_ = now;
      framesSent_ = 0;
    }
    framesSent_ += frames.size();
    std::this_thread::sleep_until(due());
  }
  void idle() override { framesSent_ = 0; }

 private:
  std::chrono::steady_clock::time_point due() const {
    return start_ + std::chrono::microseconds(int64_t(framesSent_) * 1000000 / sampleRate_);
  }
  std::chrono::steady_clock::time_point start_;
  uint64_t framesSent_ = 0;
};

class FileSinkBackend : public OutputBackend {
 public:
  explicit FileSinkBackend(const char* path) : OutputBackend(kMixRate) {
    writer_.open(path, WaveFormat{kMixRate, 16, 1}, /*keepWhole=*/true);
  }
  void write(std::span<const int16_t> frames) override {
    writer_.write({reinterpret_cast<const uint8_t*>(frames.data()), frames.size_bytes()});
  }

 private:
  WavWriter writer_;
};

class PortAudioBackend : public OutputBackend {
 public:
  PortAudioBackend(PaStream* stream, int rate, int channels)
      : OutputBackend(rate), stream_(stream), channels_(channels) {}
  ~PortAudioBackend() override {
    std::lock_guard lock(portAudioMutex());
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
  }
  void write(std::span<const int16_t> frames) override {
    if (channels_ == 1) {
      Pa_WriteStream(stream_, frames.data(), frames.size());
      return;
    }
    wide_.resize(frames.size() * channels_);
    for (size_t i = 0; i < frames.size(); ++i)
      for (int c = 0; c < channels_; ++c) wide_[i * channels_ + c] = frames[i];
    Pa_WriteStream(stream_, wide_.data(), frames.size());
  }

 private:
  PaStream* stream_;
  int channels_;
  std::vector<int16_t> wide_;
};

std::unique_ptr<OutputBackend> openPortAudio(int device) {
  std::lock_guard lock(portAudioMutex());
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  // Devices differ in what they accept; try the engine's own rate first, then the device's.
  const int rates[] = {kMixRate, int(info->defaultSampleRate), 48000, 44100};
  for (int channels : {1, 2}) {
    if (channels > info->maxOutputChannels) break;
    for (int rate : rates) {
      PaStreamParameters p{device, channels, paInt16, info->defaultHighOutputLatency, nullptr};
      PaStream* stream = nullptr;
      if (Pa_OpenStream(&stream, nullptr, &p, rate, 1024, paClipOff, nullptr, nullptr) != paNoError) continue;
      if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        continue;
      }
      return std::make_unique<PortAudioBackend>(stream, rate, channels);
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<OutputBackend> openOutputBackend(const std::string& deviceId) {
  if (deviceId == kFileSinkDeviceId) {
    const char* path = std::getenv("AUDIO_SINK_FILE");
    if (path && *path) return std::make_unique<FileSinkBackend>(path);
  }
  if (deviceId.rfind("pa:", 0) == 0) {
    int index = portAudioDeviceIndex(deviceId, false);
    if (index >= 0)
      if (auto backend = openPortAudio(index)) return backend;
  }
  return std::make_unique<NullBackend>();
}

}  // namespace audio
