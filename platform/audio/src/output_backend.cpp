#include "output_backend.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "audio/devices.h"
#include "audio/wav_file.h"
#include "portaudio_session.h"

namespace audio {
namespace {

// Plays nothing, but takes the frames at the pace a device would, so speaking lasts as long.
class NullBackend : public OutputBackend {
 public:
  NullBackend() : OutputBackend(kMixFormat) {}
  void write(std::span<const int16_t> samples) override {
    auto now = std::chrono::steady_clock::now();
    if (framesSent_ == 0 || now > due()) {
      start_ = now;
      framesSent_ = 0;
    }
    framesSent_ += samples.size() / size_t(format_.channels);
    std::this_thread::sleep_until(due());
  }
  void idle() override { framesSent_ = 0; }

 private:
  std::chrono::steady_clock::time_point due() const {
    return start_ + std::chrono::microseconds(int64_t(framesSent_) * 1000000 / format_.sampleRate);
  }
  std::chrono::steady_clock::time_point start_;
  uint64_t framesSent_ = 0;
};

// $AUDIO_SINK_FORMAT ("RATE:CHANNELS", e.g. "22050:1") gives the file the format of another
// device; without it the file records the mix as a 48 kHz stereo device would play it.
WaveFormat sinkFormat() {
  const char* text = std::getenv("AUDIO_SINK_FORMAT");
  int rate = 0, channels = 0;
  if (text && std::sscanf(text, "%d:%d", &rate, &channels) == 2 && rate >= 8000 && rate <= 192000 &&
      (channels == 1 || channels == 2))
    return WaveFormat{rate, 16, channels};
  return kMixFormat;
}

std::mutex& sinkProblemMutex() {
  static std::mutex m;
  return m;
}
std::string& sinkProblem() {
  static std::string problem;
  return problem;
}
void noteSinkProblem(const std::string& path, int error) {
  std::lock_guard lock(sinkProblemMutex());
  if (sinkProblem().empty()) sinkProblem() = path + ": " + std::strerror(error);
}

// What cannot be written is said (fileSinkProblem), and the file is left as far as it was written.
class FileSinkBackend : public OutputBackend {
 public:
  explicit FileSinkBackend(const char* path) : OutputBackend(sinkFormat()), path_(path) {
    errno = 0;
    if (!writer_.open(path, format_, /*keepWhole=*/true)) noteSinkProblem(path_, errno != 0 ? errno : EIO);
  }
  void write(std::span<const int16_t> samples) override {
    if (!writer_.isOpen() || writer_.writeError() != 0) return;
    if (!writer_.write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes()}))
      noteSinkProblem(path_, writer_.writeError());
  }
  bool followsClock() const override { return true; }

 private:
  std::string path_;
  WavWriter writer_;
};

class PortAudioBackend : public OutputBackend {
 public:
  PortAudioBackend(const PortAudioApi& pa, PaStream* stream, int rate, int channels)
      : OutputBackend(WaveFormat{rate, 16, channels}), pa_(pa), stream_(stream) {}
  ~PortAudioBackend() override {
    std::lock_guard lock(portAudioMutex());
    pa_.stopStream(stream_);
    pa_.closeStream(stream_);
  }
  void write(std::span<const int16_t> samples) override {
    pa_.writeStream(stream_, samples.data(), unsigned(samples.size() / size_t(format_.channels)));
  }

 private:
  const PortAudioApi& pa_;
  PaStream* stream_;
};

std::unique_ptr<OutputBackend> openPortAudio(const PortAudioApi& pa, int device) {
  std::lock_guard lock(portAudioMutex());
  const PaDeviceInfo* info = pa.deviceInfo(device);
  // Devices differ in what they accept: stereo at the mix's rate first, then at the device's own,
  // then mono for a device that has one channel only.
  const int rates[] = {kMixFormat.sampleRate, int(info->defaultSampleRate), 44100};
  for (int channels : {2, 1}) {
    if (channels > info->maxOutputChannels) continue;
    for (int rate : rates) {
      PaStreamParameters p{device, channels, paInt16, info->defaultHighOutputLatency, nullptr};
      PaStream* stream = nullptr;
      if (pa.openStream(&stream, nullptr, &p, rate, 1024, paClipOff, nullptr, nullptr) != paNoError) continue;
      if (pa.startStream(stream) != paNoError) {
        pa.closeStream(stream);
        continue;
      }
      return std::make_unique<PortAudioBackend>(pa, stream, rate, channels);
    }
  }
  return nullptr;
}

}  // namespace

std::string fileSinkProblem() {
  std::lock_guard lock(sinkProblemMutex());
  return sinkProblem();
}

std::unique_ptr<OutputBackend> openOutputBackend(const std::string& deviceId) {
  if (deviceId == kFileSinkDeviceId) {
    const char* path = std::getenv("AUDIO_SINK_FILE");
    if (path && *path) return std::make_unique<FileSinkBackend>(path);
  }
  int index = portAudioDeviceIndex(deviceId, false);
  if (index >= 0)
    if (auto backend = openPortAudio(*portAudioForStreams(), index)) return backend;
  return std::make_unique<NullBackend>();
}

}  // namespace audio
