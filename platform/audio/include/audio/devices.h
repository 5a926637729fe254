// The machine's audio devices, as the rest of the system sees them.
//
// Summary: outputDevices() lists, in a stable order, the file sink named by $AUDIO_SINK_FILE (when
// set), then PortAudio's output devices (the default one first), and a null output when neither
// exists, so that start-up and rendering work on a machine without sound. inputDevices() lists the
// file source named by $AUDIO_SOURCE_FILE (when set), then PortAudio's input devices. Ids are
// stable strings ("file-sink", "null", "file-source", "pa:<host api>:<device name>").
#pragma once

#include <string>
#include <vector>

namespace audio {

enum class DeviceKind {
  PortAudio,   // a real device
  Null,        // swallows sound at the pace a device would play it
  FileSink,    // records what is played to the WAV file $AUDIO_SINK_FILE, timed by the process clock
  FileSource,  // records from the WAV file $AUDIO_SOURCE_FILE
};

struct DeviceInfo {
  std::string id;
  std::string description;  // shown to the user
  DeviceKind kind = DeviceKind::Null;
  bool isInput = false;
};

inline constexpr char kNullDeviceId[] = "null";
inline constexpr char kFileSinkDeviceId[] = "file-sink";
inline constexpr char kFileSourceDeviceId[] = "file-source";

std::vector<DeviceInfo> outputDevices();

// Why the file named by $AUDIO_SINK_FILE could not be written whole ("PATH: No space left on
// device"); empty while it could. The file then holds what was written, with a header that says so.
std::string fileSinkProblem();
std::vector<DeviceInfo> inputDevices();
// The device that plays when nothing else is chosen: the first of outputDevices().
DeviceInfo defaultOutputDevice();
// Asks the sound systems for their devices now, on any thread, while the caller's own start-up goes
// on: the first of the lists above then does not wait for them. A list asked for meanwhile waits
// until it is done.
void prepareDevices();

}  // namespace audio
