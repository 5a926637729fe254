#include "audio/devices.h"

#include <portaudio.h>

#include <cstdlib>

#include "portaudio_session.h"

namespace audio {
namespace {

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::vector<DeviceInfo> portAudioDevices(bool input) {
  std::vector<DeviceInfo> list;
  if (!portAudioReady()) return list;
  int count = Pa_GetDeviceCount();
  PaDeviceIndex preferred = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if ((input ? info->maxInputChannels : info->maxOutputChannels) <= 0) continue;
    DeviceInfo d{std::string("pa:") + Pa_GetHostApiInfo(info->hostApi)->name + ":" + info->name, info->name,
                 DeviceKind::PortAudio, input};
    if (i == preferred)
      list.insert(list.begin(), d);
    else
      list.push_back(d);
  }
  return list;
}

}  // namespace

std::vector<DeviceInfo> outputDevices() {
  std::vector<DeviceInfo> list;
  if (envSet("AUDIO_SINK_FILE"))
    list.push_back({kFileSinkDeviceId, "File sink", DeviceKind::FileSink, false});
  auto real = portAudioDevices(false);
  list.insert(list.end(), real.begin(), real.end());
  if (list.empty()) list.push_back({kNullDeviceId, "No sound device", DeviceKind::Null, false});
  return list;
}

std::vector<DeviceInfo> inputDevices() {
  std::vector<DeviceInfo> list;
  if (envSet("AUDIO_SOURCE_FILE"))
    list.push_back({kFileSourceDeviceId, "File source", DeviceKind::FileSource, true});
  auto real = portAudioDevices(true);
  list.insert(list.end(), real.begin(), real.end());
  return list;
}

DeviceInfo defaultOutputDevice() {
  return outputDevices().front();
}

}  // namespace audio
