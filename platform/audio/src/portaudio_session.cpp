#include "portaudio_session.h"

#include <dlfcn.h>

#include <algorithm>
#include <string_view>

#include <core/library_loader.h>

#include "leak_check_pause.h"
#include "quiet_sound_libraries.h"
#include "stderr_sieve.h"

namespace audio {
namespace {

constexpr char kLibraryName[] = "libportaudio.so.2";

// Probing the sound systems prints pages of complaints on a machine without a sound card; they
// say nothing the device list does not. The libraries with a handler for their messages are kept
// quiet through it; JACK's metadata store (libdb) writes its own about a damaged store straight to
// stderr, each line "BDB" and a number: those are sieved out of what is written meanwhile. It
// writes a line in pieces, so a line another thread writes between them goes with it; that takes a
// damaged store and a write within microseconds.
bool fromTheMetadataStore(std::string_view line) {
  return line.size() > 7 && line.starts_with("BDB") &&
         std::all_of(line.begin() + 3, line.begin() + 7, [](char c) { return c >= '0' && c <= '9'; });
}

// The library loaded and started for as long as this lives. Made and destroyed under
// portAudioMutex().
class PortAudioLibrary {
 public:
  PortAudioLibrary() {
    handle_ = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle_ || !resolve()) return;
    StderrSieve sieve(fromTheMetadataStore);
    QuietSoundLibraries quiet;
    started_ = api_.initialize() == paNoError;
  }
  ~PortAudioLibrary() {
    if (started_) api_.terminate();
    if (handle_) dlclose(handle_);
  }
  PortAudioLibrary(const PortAudioLibrary&) = delete;
  PortAudioLibrary& operator=(const PortAudioLibrary&) = delete;

  // Null unless the library was loaded and started.
  const PortAudioApi* api() const { return started_ ? &api_ : nullptr; }

 private:
  template <typename Function>
  bool find(Function& function, const char* name) {
    return core::findSymbol(handle_, function, name);
  }
  bool resolve() {
    return find(api_.initialize, "Pa_Initialize") && find(api_.terminate, "Pa_Terminate") &&
           find(api_.deviceCount, "Pa_GetDeviceCount") &&
           find(api_.defaultInputDevice, "Pa_GetDefaultInputDevice") &&
           find(api_.defaultOutputDevice, "Pa_GetDefaultOutputDevice") &&
           find(api_.deviceInfo, "Pa_GetDeviceInfo") && find(api_.hostApiInfo, "Pa_GetHostApiInfo") &&
           find(api_.openStream, "Pa_OpenStream") && find(api_.startStream, "Pa_StartStream") &&
           find(api_.stopStream, "Pa_StopStream") && find(api_.closeStream, "Pa_CloseStream") &&
           find(api_.writeStream, "Pa_WriteStream") && find(api_.readStream, "Pa_ReadStream");
  }

  void* handle_ = nullptr;
  PortAudioApi api_;
  bool started_ = false;
};

constexpr char kIdPrefix[] = "pa:";

std::string deviceId(const PortAudioApi& pa, const PaDeviceInfo& info) {
  return kIdPrefix + std::string(pa.hostApiInfo(info.hostApi)->name) + ":" + info.name;
}

std::vector<PortAudioDevice> listDevices() {
  std::lock_guard lock(portAudioMutex());
  // The sound-server client library keeps a few bytes from its start that its unloading never
  // frees: once per process, and not ours to fix.
  LeakCheckPause pause;
  PortAudioLibrary library;
  std::vector<PortAudioDevice> devices;
  const PortAudioApi* pa = library.api();
  if (!pa) return devices;
  const PaDeviceIndex defaultInput = pa->defaultInputDevice(), defaultOutput = pa->defaultOutputDevice();
  for (PaDeviceIndex i = 0; i < pa->deviceCount(); ++i) {
    const PaDeviceInfo* info = pa->deviceInfo(i);
    devices.push_back({deviceId(*pa, *info), info->name, info->maxInputChannels > 0,
                       info->maxOutputChannels > 0, i == defaultInput, i == defaultOutput});
  }
  return devices;
}

}  // namespace

std::mutex& portAudioMutex() {
  static std::mutex m;
  return m;
}

const std::vector<PortAudioDevice>& portAudioDevices() {
  static const std::vector<PortAudioDevice> devices = listDevices();
  return devices;
}

const PortAudioApi* portAudioForStreams() {
  // Kept until exit: streams may still close while the process ends.
  static const PortAudioLibrary* library = [] {
    std::lock_guard lock(portAudioMutex());
    return new PortAudioLibrary;
  }();
  return library->api();
}

int portAudioDeviceIndex(const std::string& id, bool input) {
  // Any other device (a file, the null device) must not load and start the library: starting it
  // opens clients of every sound server.
  if (id.rfind(kIdPrefix, 0) != 0) return -1;
  const PortAudioApi* pa = portAudioForStreams();
  if (!pa) return -1;
  for (PaDeviceIndex i = 0; i < pa->deviceCount(); ++i) {
    const PaDeviceInfo* info = pa->deviceInfo(i);
    if (deviceId(*pa, *info) == id && (input ? info->maxInputChannels : info->maxOutputChannels) > 0)
      return i;
  }
  return -1;
}

}  // namespace audio
