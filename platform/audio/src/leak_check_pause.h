// Leaves out of the sanitized build's leak report what the calling thread allocates while this
// lives: for outside libraries that keep memory after they are unloaded. Does nothing elsewhere.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define AUDIO_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AUDIO_LEAK_CHECKS 1
#endif
#endif

#ifdef AUDIO_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace audio {

class LeakCheckPause {
 public:
#ifdef AUDIO_LEAK_CHECKS
  LeakCheckPause() {
    __lsan_disable();
  }
  ~LeakCheckPause() {
    __lsan_enable();
  }
#else
  LeakCheckPause() {}  // not defaulted: a trivial object would be an unused variable
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

}  // namespace audio
