/*
 * Each sound library is looked up only if it is already mapped, and that handle holds it loaded
 * until the destructor, so the saved handlers keep pointing at live code. Each library whose
 * setters were all found gets its current handlers swapped for do-nothing ones, and the destructor
 * swaps them back before letting go of the handle.
 */
#include "quiet_sound_libraries.h"

#include <dlfcn.h>

#include <core/library_loader.h>

namespace audio {
namespace {

void sayNothingOfAlsa(const char*, int, const char*, int, const char*, va_list) {}
void sayNothingOfJack(const char*) {}

}  // namespace

QuietSoundLibraries::QuietSoundLibraries() {
  quietAlsa();
  quietJack();
}

void QuietSoundLibraries::quietAlsa() {
  // RTLD_NOLOAD returns a handle only for a library already in the process and never loads one.
  alsa_ = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa_ || !core::findSymbol(alsa_, setAlsaHandler_, "snd_lib_error_set_local")) return;
  alsaBefore_ = setAlsaHandler_(sayNothingOfAlsa);
}

void QuietSoundLibraries::quietJack() {
  jack_ = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!jack_) return;
  // The handlers in force are the library's variables: without them they could not be put back.
  auto* error = static_cast<JackHandler*>(::dlsym(jack_, "jack_error_callback"));
  auto* info = static_cast<JackHandler*>(::dlsym(jack_, "jack_info_callback"));
  if (!error || !*error || !info || !*info || !core::findSymbol(jack_, setJackError_, "jack_set_error_function") ||
      !core::findSymbol(jack_, setJackInfo_, "jack_set_info_function")) {
    // Leaving both setters null makes the destructor restore nothing, so JACK keeps whatever
    // handlers it had.
    setJackError_ = setJackInfo_ = nullptr;
    return;
  }
  jackErrorBefore_ = *error;
  jackInfoBefore_ = *info;
  setJackError_(sayNothingOfJack);
  setJackInfo_(sayNothingOfJack);
}

QuietSoundLibraries::~QuietSoundLibraries() {
  if (setAlsaHandler_) setAlsaHandler_(alsaBefore_);
  if (setJackError_) {
    setJackError_(jackErrorBefore_);
    setJackInfo_(jackInfoBefore_);
  }
  // Closed only after restoring, while the setters still point into mapped code.
  if (alsa_) ::dlclose(alsa_);
  if (jack_) ::dlclose(jack_);
}

}  // namespace audio
