/*
 * Lists output and input devices. The file sink or file source comes first when its environment
 * variable is set. The PortAudio devices of that direction follow, with the system default ahead
 * of the rest.
 */
#include "audio/devices.h"

#include <cstdlib>

#include "portaudio_session.h"

namespace audio {
namespace {

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::vector<DeviceInfo> realDevices(bool input) {
  std::vector<DeviceInfo> list;
  for (const PortAudioDevice& device : portAudioDevices()) {
    if (!(input ? device.input : device.output)) continue;
    DeviceInfo d{device.id, device.name, DeviceKind::PortAudio, input};
    // Inserting at the front puts the default ahead of every device found before it and after it.
    if (input ? device.defaultInput : device.defaultOutput)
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
  auto real = realDevices(false);
  list.insert(list.end(), real.begin(), real.end());
  // The null device is added only when nothing else is found, so the output list is never empty
  // and defaultOutputDevice() can take its front. The input list may be empty.
  if (list.empty()) list.push_back({kNullDeviceId, "No sound device", DeviceKind::Null, false});
  return list;
}

std::vector<DeviceInfo> inputDevices() {
  std::vector<DeviceInfo> list;
  if (envSet("AUDIO_SOURCE_FILE"))
    list.push_back({kFileSourceDeviceId, "File source", DeviceKind::FileSource, true});
  auto real = realDevices(true);
  list.insert(list.end(), real.begin(), real.end());
  return list;
}

DeviceInfo defaultOutputDevice() {
  return outputDevices().front();
}

void prepareDevices() {
  portAudioDevices();
}

}  // namespace audio
