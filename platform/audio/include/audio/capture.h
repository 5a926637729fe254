// Recording from an input device (a PortAudio input or the file source $AUDIO_SOURCE_FILE).
//
// Summary: CaptureStream::open(deviceId, format) starts recording in the format asked for (the
// device's own samples are converted). read() blocks until frames are there; it returns 0 at the
// end of the file source or after stop(). The file source plays its file once, at real-time pace
// when paced is true (as a microphone would), else as fast as it is read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/audio_format.h"

namespace audio {

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;

  // Nothing when the device does not exist or cannot be opened.
  static std::unique_ptr<CaptureStream> open(const std::string& deviceId, const WaveFormat& format,
                                             bool paced = true);

  const WaveFormat& format() const { return format_; }
  // Reads up to buffer.size() bytes (whole frames); 0 means the recording has ended.
  virtual size_t read(std::span<uint8_t> buffer) = 0;
  // Ends the recording; a read() waiting in another thread returns 0. Safe to call from any thread.
  virtual void stop() = 0;

 protected:
  explicit CaptureStream(const WaveFormat& format) : format_(format) {}
  WaveFormat format_;
};

}  // namespace audio
