// PortAudio, loaded from its shared library only when a real device is listed or played: a process
// that renders to files never starts it. Starting it touches megabytes of the sound-server clients
// it pulls in, so the listing lets go of it again and only a stream keeps it, until exit.
#pragma once

#include <portaudio.h>

#include <mutex>
#include <string>
#include <vector>

namespace audio {

// The PortAudio calls the device layer makes, taken from the library loaded at run time.
struct PortAudioApi {
  decltype(&Pa_Initialize) initialize = nullptr;
  decltype(&Pa_Terminate) terminate = nullptr;
  decltype(&Pa_GetDeviceCount) deviceCount = nullptr;
  decltype(&Pa_GetDefaultInputDevice) defaultInputDevice = nullptr;
  decltype(&Pa_GetDefaultOutputDevice) defaultOutputDevice = nullptr;
  decltype(&Pa_GetDeviceInfo) deviceInfo = nullptr;
  decltype(&Pa_GetHostApiInfo) hostApiInfo = nullptr;
  decltype(&Pa_OpenStream) openStream = nullptr;
  decltype(&Pa_StartStream) startStream = nullptr;
  decltype(&Pa_StopStream) stopStream = nullptr;
  decltype(&Pa_CloseStream) closeStream = nullptr;
  decltype(&Pa_WriteStream) writeStream = nullptr;
  decltype(&Pa_ReadStream) readStream = nullptr;
};

// A device as PortAudio listed it.
struct PortAudioDevice {
  std::string id;  // "pa:<host api>:<device name>"
  std::string name;
  bool input = false, output = false;
  bool defaultInput = false, defaultOutput = false;
};

// PortAudio's devices, listed the first time they are asked for (PortAudio itself never lists
// again while it runs); empty when it cannot be loaded or started. Thread-safe.
const std::vector<PortAudioDevice>& portAudioDevices();

// PortAudio started for streams and kept until exit; null when it cannot be loaded or started.
// Thread-safe.
const PortAudioApi* portAudioForStreams();
// Serialises calls into PortAudio that are not thread-safe (starting it, opening and closing streams).
std::mutex& portAudioMutex();
// The index of a "pa:" device id among the devices of portAudioForStreams(), or -1. Starts
// PortAudio only for a "pa:" id.
int portAudioDeviceIndex(const std::string& deviceId, bool input);

}  // namespace audio
