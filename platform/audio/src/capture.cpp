/*
 * Opens capture streams that hand out recorded sample bytes in a requested format. A stream comes
 * from one of two places. The first is a WAV file named by AUDIO_SOURCE_FILE, converted whole when
 * opened and, when paced, handed out no faster than it would play. The second is a PortAudio input
 * device, read as 16-bit mono at the device's rate and converted as it is read. Reads hand out
 * whole frames only, and stop() makes a read that is still waiting for sound return 0.
 */
#include "audio/capture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/devices.h"
#include "audio/sample_converter.h"
#include "audio/wav_file.h"
#include "portaudio_session.h"

namespace audio {
namespace {

class FileSource : public CaptureStream {
 public:
  FileSource(const WaveFormat& format, std::vector<uint8_t> samples, bool paced)
      : CaptureStream(format), samples_(std::move(samples)), paced_(paced) {}

  size_t read(std::span<uint8_t> buffer) override {
    if (stopped_) return 0;
    // Only whole frames are handed out, so a buffer shorter than one frame gives 0, just as the
    // end of the samples does.
    size_t n = std::min(buffer.size() - buffer.size() % format_.blockAlign(), samples_.size() - pos_);
    if (n == 0) return 0;
    if (paced_) {
      if (pos_ == 0) start_ = std::chrono::steady_clock::now();
      // A read is due once everything handed out so far, this read included, would have played
      // since the first read. Example: at 32000 bytes a second, 3200 bytes read from position 0
      // are due 100 ms after the start.
      auto due = start_ + std::chrono::microseconds(int64_t(pos_ + n) * 1000000 / format_.bytesPerSecond());
      // Sleep in short steps so stop() is noticed soon.
      while (!stopped_ && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
      if (stopped_) return 0;
    }
    std::memcpy(buffer.data(), samples_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void stop() override { stopped_ = true; }

 private:
  std::vector<uint8_t> samples_;
  size_t pos_ = 0;
  bool paced_;
  std::atomic<bool> stopped_{false};
  std::chrono::steady_clock::time_point start_;
};

class PortAudioSource : public CaptureStream {
 public:
  PortAudioSource(const PortAudioApi& pa, const WaveFormat& format, PaStream* stream,
                  const WaveFormat& deviceFormat)
      : CaptureStream(format),
        pa_(pa),
        stream_(stream),
        deviceFormat_(deviceFormat),
        converter_(deviceFormat, format) {}
  ~PortAudioSource() override {
    std::lock_guard lock(portAudioMutex());
    pa_.stopStream(stream_);
    pa_.closeStream(stream_);
  }

  size_t read(std::span<uint8_t> buffer) override {
    // Reads 512 device frames at a time until the whole-frame part of the buffer can be filled. A
    // trailing part of a frame in the buffer is left untouched.
    while (pending_.size() < buffer.size() - buffer.size() % format_.blockAlign()) {
      if (stopped_) return 0;
      std::vector<uint8_t> raw(size_t(512) * deviceFormat_.blockAlign());
      if (pa_.readStream(stream_, raw.data(), 512) != paNoError && stopped_) return 0;
      auto converted = converter_.convert(raw);
      pending_.insert(pending_.end(), converted.begin(), converted.end());
    }
    // Converted bytes beyond what the buffer takes stay in pending_ for the next read.
    size_t n = buffer.size() - buffer.size() % format_.blockAlign();
    std::memcpy(buffer.data(), pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + long(n));
    return n;
  }
  void stop() override { stopped_ = true; }

 private:
  const PortAudioApi& pa_;
  PaStream* stream_;
  WaveFormat deviceFormat_;
  SampleConverter converter_;
  std::vector<uint8_t> pending_;
  std::atomic<bool> stopped_{false};
};

std::unique_ptr<CaptureStream> openPortAudioSource(const std::string& deviceId, const WaveFormat& format) {
  int device = portAudioDeviceIndex(deviceId, true);
  if (device < 0) return nullptr;
  const PortAudioApi& pa = *portAudioForStreams();
  std::lock_guard lock(portAudioMutex());
  const PaDeviceInfo* info = pa.deviceInfo(device);
  // The requested rate is tried first, so the converter has no rate to change when the device
  // accepts it. After that comes the device's default rate, and the converter makes up the
  // difference.
  for (int rate : {format.sampleRate, int(info->defaultSampleRate)}) {
    PaStreamParameters p{device, 1, paInt16, info->defaultHighInputLatency, nullptr};
    PaStream* stream = nullptr;
    if (pa.openStream(&stream, &p, nullptr, rate, 512, paClipOff, nullptr, nullptr) != paNoError) continue;
    if (pa.startStream(stream) != paNoError) {
      // A stream that opened but would not start is closed before the next rate is tried.
      pa.closeStream(stream);
      continue;
    }
    return std::make_unique<PortAudioSource>(pa, format, stream, WaveFormat{rate, 16, 1});
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CaptureStream> CaptureStream::open(const std::string& deviceId, const WaveFormat& format,
                                                   bool paced) {
  if (deviceId == kFileSourceDeviceId) {
    const char* path = std::getenv("AUDIO_SOURCE_FILE");
    if (!path || !*path) return nullptr;
    auto wav = readWavFile(path);
    if (!wav) return nullptr;
    // The whole file is converted once here, so each read only copies bytes.
    return std::make_unique<FileSource>(format, convertSamples(wav->samples, wav->format, format), paced);
  }
  return openPortAudioSource(deviceId, format);
}

}  // namespace audio
