#include "portaudio_session.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include "audio/devices.h"

namespace audio {
namespace {

// Probing the sound systems prints pages of complaints on a machine without a sound card; they
// say nothing the device list does not, so stderr is muted while PortAudio starts.
class StderrMute {
 public:
  StderrMute() {
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StderrMute() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

}  // namespace

std::mutex& portAudioMutex() {
  static std::mutex m;
  return m;
}

bool portAudioReady() {
  static const bool ready = [] {
    std::lock_guard lock(portAudioMutex());
    StderrMute mute;
    return Pa_Initialize() == paNoError;
  }();
  return ready;
}

int portAudioDeviceIndex(const std::string& deviceId, bool input) {
  if (!portAudioReady()) return -1;
  for (const DeviceInfo& d : input ? inputDevices() : outputDevices()) {
    if (d.id != deviceId || d.kind != DeviceKind::PortAudio) continue;
    for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      std::string id = std::string("pa:") + Pa_GetHostApiInfo(info->hostApi)->name + ":" + info->name;
      if (id == deviceId && (input ? info->maxInputChannels : info->maxOutputChannels) > 0) return i;
    }
  }
  return -1;
}

}  // namespace audio
