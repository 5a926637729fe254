/*
 * Holds one recording in memory under stop, record, pause and play modes. Recording runs a thread
 * that appends captured frames to samples_ under mutex_. Playback hands the samples to a mixer
 * channel with a mark whose callback sets a shared flag, and mode() turns that flag into a stop.
 * The play position is estimated from elapsed time since the start, not read from the device.
 */
#include "wave_buffer.h"

#include <algorithm>
#include <optional>

#include "audio/capture.h"
#include "audio/devices.h"
#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "core/thread_start.h"

namespace audio {

WaveBuffer::WaveBuffer(uint32_t id, std::string alias) : id(id), alias(std::move(alias)) {}

WaveBuffer::~WaveBuffer() {
  endRecording();
  endPlayback();
}

uint32_t WaveBuffer::mode() {
  // The end of playback is noticed only here, when a caller asks for the mode; the position then
  // moves to the end.
  if (mode_ == kMciModePlay && playDone_ && playDone_->load()) {
    endPlayback();
    position_ = lengthBytes();
    mode_ = kMciModeStop;
  }
  return mode_;
}

uint32_t WaveBuffer::record() {
  if (mode() != kMciModeStop) return kMciErrWrongMode;
  auto inputs = inputDevices();
  // A negative input_ means no input was chosen, so the first device is used.
  size_t index = input_ < 0 ? 0 : size_t(input_);
  if (index >= inputs.size()) return kMciErrNoInput;
  capture_ = CaptureStream::open(inputs[index].id, format_);
  if (!capture_) return kMciErrNoInput;
  std::optional<std::thread> started = core::startThread("audio capture", [this] { captureLoop(); });
  // If the thread cannot start, the capture is dropped and the caller sees the same error as for a
  // missing input.
  if (!started) {
    capture_.reset();
    return kMciErrNoInput;
  }
  paused_ = false;
  mode_ = kMciModeRecord;
  captureThread_ = std::move(*started);
  return kMciOk;
}

void WaveBuffer::captureLoop() {
  // Reads of 1024 frames at a time.
  std::vector<uint8_t> chunk(size_t(format_.blockAlign()) * 1024);
  for (;;) {
    size_t n = capture_->read(chunk);
    if (n == 0) return;  // the source ended or the recording was stopped
    std::lock_guard lock(mutex_);
    // While paused, reads go on and their frames are thrown away, so the source keeps draining.
    if (!paused_) samples_.insert(samples_.end(), chunk.begin(), chunk.begin() + long(n));
  }
}

void WaveBuffer::endRecording() {
  // Stopping first makes a blocked read return zero, so the thread can leave its loop before the
  // join.
  if (capture_) capture_->stop();
  if (captureThread_.joinable()) captureThread_.join();
  capture_.reset();
}

void WaveBuffer::endPlayback() {
  if (channel_) channel_->clear();
  channel_.reset();
  playDone_.reset();
}

uint32_t WaveBuffer::stop() {
  switch (mode()) {
    case kMciModeRecord:
    case kMciModePause:
      endRecording();
      position_ = lengthBytes();
      break;
    case kMciModePlay:
      // Read while mode_ is still play, so the estimate from elapsed time is used.
      position_ = positionBytes();
      endPlayback();
      break;
    default:
      break;
  }
  mode_ = kMciModeStop;
  return kMciOk;
}

uint32_t WaveBuffer::pause() {
  if (mode() != kMciModeRecord) return kMciErrWrongMode;
  std::lock_guard lock(mutex_);
  paused_ = true;
  mode_ = kMciModePause;
  return kMciOk;
}

uint32_t WaveBuffer::resume() {
  if (mode() != kMciModePause) return kMciErrWrongMode;
  std::lock_guard lock(mutex_);
  paused_ = false;
  mode_ = kMciModeRecord;
  return kMciOk;
}

uint32_t WaveBuffer::play(uint64_t fromByte) {
  uint32_t m = mode();
  if (m == kMciModeRecord || m == kMciModePause) return kMciErrWrongMode;
  if (m == kMciModePlay) endPlayback();
  uint64_t length = lengthBytes();
  // Rounded down to a frame: with a block align of 4, 1003 becomes 1000. Starting exactly at the
  // end is allowed and writes nothing before the mark.
  fromByte -= fromByte % uint64_t(format_.blockAlign());
  if (fromByte > length) return kMciErrOutOfRange;
  auto outputs = outputDevices();
  // An unset or out-of-range output falls back to the default device.
  std::string device = output_ >= 0 && size_t(output_) < outputs.size() ? outputs[size_t(output_)].id
                                                                        : defaultOutputDevice().id;
  channel_ = Mixer::instance().openChannel(device, format_);
  if (!channel_) return kMciErrNoOutput;
  // Shared with the callback, so the flag outlives a playback that ends or is replaced before the
  // mark arrives.
  auto done = std::make_shared<std::atomic<bool>>(false);
  playDone_ = done;
  channel_->write(std::span(samples_).subspan(fromByte));
  channel_->mark([done](bool) { done->store(true); });
  playFrom_ = fromByte;
  playStart_ = std::chrono::steady_clock::now();
  mode_ = kMciModePlay;
  return kMciOk;
}

uint32_t WaveBuffer::save(const std::filesystem::path& file) {
  std::vector<uint8_t> copy;
  {
    std::lock_guard lock(mutex_);
    // Copied so the file is written without holding the lock the capture thread needs.
    copy = samples_;
  }
  WavWriter writer;
  if (!writer.open(file, format_) || !writer.write(copy) || !writer.close()) return kMciErrFile;
  return kMciOk;
}

uint32_t WaveBuffer::setFormat(const WaveFormat& wanted) {
  // Only an empty, stopped buffer changes format, since existing bytes would be read in the new
  // one.
  if (mode() != kMciModeStop || lengthBytes() != 0) return kMciErrWrongMode;
  format_ = wanted;
  return kMciOk;
}

uint32_t WaveBuffer::setInput(uint32_t index) {
  if (index >= inputDevices().size()) return kMciErrOutOfRange;
  if (mode() == kMciModeRecord || mode_ == kMciModePause) return kMciErrWrongMode;
  input_ = int(index);
  return kMciOk;
}

uint32_t WaveBuffer::setOutput(uint32_t index) {
  if (index >= outputDevices().size()) return kMciErrOutOfRange;
  if (mode() == kMciModePlay) return kMciErrWrongMode;
  output_ = int(index);
  return kMciOk;
}

WaveFormat WaveBuffer::format() const {
  return format_;
}

uint64_t WaveBuffer::lengthBytes() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

uint64_t WaveBuffer::positionBytes() {
  switch (mode()) {
    case kMciModeRecord:
    case kMciModePause:
      return lengthBytes();
    case kMciModePlay: {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           playStart_);
      // After 1500 ms at 176400 bytes a second, 264600 bytes have played; that is rounded to a
      // frame and capped at the length.
      uint64_t played = uint64_t(elapsed.count()) * uint64_t(format_.bytesPerSecond()) / 1000;
      played -= played % uint64_t(format_.blockAlign());
      return std::min(playFrom_ + played, lengthBytes());
    }
    default:
      // A stored position is capped in case the samples are shorter now.
      return std::min(position_, lengthBytes());
  }
}

}  // namespace audio
