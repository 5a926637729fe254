// Starting and ending QuickTime: the media layer, the Movie Toolbox, Gestalt, the QTML mutex and
// application access keys.
//
// What this QuickTime says of itself is a setting: $QTML_QTIM_GESTALT answers 'qtim' (default
// 0x04038000, version 4.03; "none": no QuickTime), $QTML_QTVR_PRESENT=0 takes QuickTime VR away,
// $QTML_INIT_FAIL=1 and $QTML_ENTERMOVIES_FAIL=1 make those starts fail. setStartupSettings
// replaces the environment for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quicktime/qt_types.h"

namespace qt {

inline constexpr OSType kGestaltQuickTime = fourCharCode("qtim");
inline constexpr OSType kGestaltQuickTimeVR = fourCharCode("qtvr");

inline constexpr std::uint32_t kDefaultQuickTimeGestalt = 0x04038000;
inline constexpr std::uint32_t kQuickTimeVRGestalt = 0x02108000;

struct StartupSettings {
  std::optional<std::uint32_t> quickTimeGestalt = kDefaultQuickTimeGestalt;  // nothing: not installed
  bool quickTimeVRPresent = true;
  bool initializeFails = false;
  bool enterMoviesFails = false;
};
// The settings the environment gives (read on every start, so a test can change them).
StartupSettings startupSettingsFromEnvironment();
// Test seam: these settings in place of the environment; nothing goes back to the environment.
void setStartupSettings(std::optional<StartupSettings> settings);

// Counted: every successful start is matched by one terminate, and the layer (with the Movie
// Toolbox) stops at the last one. A terminate without a start does nothing.
OSErr initializeQTML(long flags);
void terminateQTML();
bool qtmlInitialized();
// Counted the same way.
OSErr enterMovies();
void exitMovies();
bool moviesEntered();
// kQtmlUninitErr before initializeQTML; kGestaltUndefSelectorErr for what is not there.
OSErr gestalt(OSType selector, long* response);

// One lock that code on QuickTime's threads and the caller's thread share (recursive).
struct QTMLMutexRecord;
using QTMLMutex = QTMLMutexRecord*;
QTMLMutex qtmlCreateMutex();
void qtmlDestroyMutex(QTMLMutex mutex);
void qtmlGrabMutex(QTMLMutex mutex);
void qtmlReturnMutex(QTMLMutex mutex);

// Access keys an application registers for a category (a length-prefixed text). Registering a
// key twice keeps one; unregistering an unknown key answers kParamErr.
OSErr qtRegisterAccessKey(const unsigned char* category, long flags, Handle key);
OSErr qtUnregisterAccessKey(const unsigned char* category, long flags, Handle key);
struct AccessKey {
  std::string category;
  std::string key;
  friend bool operator==(const AccessKey&, const AccessKey&) = default;
};
std::vector<AccessKey> registeredAccessKeys();

}  // namespace qt
