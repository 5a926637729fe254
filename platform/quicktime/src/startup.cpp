// The media layer and the Movie Toolbox: started and ended as the settings say.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "quicktime/qtml.h"

namespace qt {

namespace {

struct StartupState {
  std::mutex mutex;
  // When set, it is used instead of the environment at each initializeQTML.
  std::optional<StartupSettings> override;
  std::optional<StartupSettings> active;  // fixed by the first initializeQTML until the last terminateQTML
  // Starts and ends are counted: each part of a process (the media side, the sound engine) ends
  // only its own start, and the layer stops with the last end.
  int starts = 0;
  // Counts enterMovies calls; reset to zero when the last terminateQTML ends the layer.
  int moviesEntered = 0;
};

StartupState& state() {
  static StartupState s;
  return s;
}

bool flagSet(const char* name) {
  const char* value = std::getenv(name);
  // Only the exact value 1 sets a flag; any other value, or none, leaves it clear.
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

StartupSettings startupSettingsFromEnvironment() {
  StartupSettings settings;
  // An empty value keeps the default; strtoul with base 0 also takes a 0x hex or leading-zero
  // octal number, and a value with trailing characters is ignored.
  if (const char* gestalt = std::getenv("QTML_QTIM_GESTALT"); gestalt && *gestalt) {
    if (std::strcmp(gestalt, "none") == 0) {
      settings.quickTimeGestalt.reset();
    } else {
      char* end = nullptr;
      const unsigned long value = std::strtoul(gestalt, &end, 0);
      if (end && *end == '\0') settings.quickTimeGestalt = std::uint32_t(value);
    }
  }
  // Only the exact value 0 marks QuickTime VR as absent.
  if (const char* vr = std::getenv("QTML_QTVR_PRESENT"); vr && std::strcmp(vr, "0") == 0)
    settings.quickTimeVRPresent = false;
  settings.initializeFails = flagSet("QTML_INIT_FAIL");
  settings.enterMoviesFails = flagSet("QTML_ENTERMOVIES_FAIL");
  return settings;
}

void setStartupSettings(std::optional<StartupSettings> settings) {
  std::lock_guard lock(state().mutex);
  state().override = settings;
}

OSErr initializeQTML(long /*flags*/) {
  StartupState& s = state();
  std::lock_guard lock(s.mutex);
  // Settings are read at every call, but only the first successful start keeps them in active; a
  // failing start is not counted.
  const StartupSettings settings = s.override ? *s.override : startupSettingsFromEnvironment();
  if (settings.initializeFails || !settings.quickTimeGestalt) return kQtmlDllLoadErr;
  if (s.starts++ == 0) s.active = settings;
  return kNoErr;
}

void terminateQTML() {
  StartupState& s = state();
  std::lock_guard lock(s.mutex);
  // A terminate with no start left is ignored; after two starts, the first terminate drops the
  // count to 1 and returns, and the second clears the state.
  if (s.starts == 0 || --s.starts > 0) return;
  s.active.reset();
  s.moviesEntered = 0;
}

bool qtmlInitialized() {
  std::lock_guard lock(state().mutex);
  return state().active.has_value();
}

OSErr enterMovies() {
  StartupState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.active) return kQtmlUninitErr;
  if (s.active->enterMoviesFails) return kMemFullErr;
  ++s.moviesEntered;
  return kNoErr;
}

void exitMovies() {
  std::lock_guard lock(state().mutex);
  // An exitMovies with no matching enterMovies leaves the count at zero.
  if (state().moviesEntered > 0) --state().moviesEntered;
}

bool moviesEntered() {
  std::lock_guard lock(state().mutex);
  return state().moviesEntered > 0;
}

OSErr gestalt(OSType selector, long* response) {
  StartupState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.active) return kQtmlUninitErr;
  // A null response still gets kNoErr; the QuickTime VR selector always answers the same constant.
  if (selector == kGestaltQuickTime && s.active->quickTimeGestalt) {
    if (response) *response = long(*s.active->quickTimeGestalt);
    return kNoErr;
  }
  if (selector == kGestaltQuickTimeVR && s.active->quickTimeVRPresent) {
    if (response) *response = long(kQuickTimeVRGestalt);
    return kNoErr;
  }
  return kGestaltUndefSelectorErr;
}

}  // namespace qt
