// While it lives, the sound-server client libraries that PortAudio loaded write none of their
// messages to stderr: ALSA's on this thread (its handler is the thread's own), JACK's errors and
// notes in the whole process. What they did with their messages before comes back at its end.
// Made after PortAudio is loaded; a library that is not loaded is left alone.
#pragma once

#include <cstdarg>

namespace audio {

class QuietSoundLibraries {
 public:
  QuietSoundLibraries();
  ~QuietSoundLibraries();
  QuietSoundLibraries(const QuietSoundLibraries&) = delete;
  QuietSoundLibraries& operator=(const QuietSoundLibraries&) = delete;

 private:
  using AlsaHandler = void (*)(const char* file, int line, const char* function, int error,
                               const char* format, va_list arguments);
  using AlsaSetHandler = AlsaHandler (*)(AlsaHandler);
  using JackHandler = void (*)(const char* message);
  using JackSetHandler = void (*)(JackHandler);

  void quietAlsa();
  void quietJack();

  void* alsa_ = nullptr;
  AlsaSetHandler setAlsaHandler_ = nullptr;
  AlsaHandler alsaBefore_ = nullptr;
  void* jack_ = nullptr;
  JackSetHandler setJackError_ = nullptr, setJackInfo_ = nullptr;
  JackHandler jackErrorBefore_ = nullptr, jackInfoBefore_ = nullptr;
};

}  // namespace audio
