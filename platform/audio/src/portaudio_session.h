// PortAudio, started once for the whole process and kept until exit.
#pragma once

#include <mutex>
#include <string>

namespace audio {

// True when PortAudio is usable; the first call starts it. Thread-safe.
bool portAudioReady();
// Serialises calls into PortAudio that are not thread-safe (opening and closing streams).
std::mutex& portAudioMutex();
// The PortAudio device index of a "pa:" device id, or -1.
int portAudioDeviceIndex(const std::string& deviceId, bool input);

}  // namespace audio
