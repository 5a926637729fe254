// Starting and ending QuickTime and binding the host interfaces the whole plug-in shares. The
// state behind these calls has one writer: InitPlugin and ShutdownPlugin.
#pragma once

#include <cstdint>

#include <gdi/gdi.h>
#include <host/modlet_abi.h>

#include "frame/host_kind.h"

namespace cinebox {

struct OffscreenSurface;

inline constexpr std::int32_t kRunModeAuthor = 1;
inline constexpr std::int32_t kRunModeProjector = 2;
inline constexpr std::int32_t kRunModePlugin = 3;
inline constexpr std::int32_t kRunModeOther = 4;

inline constexpr std::int16_t kQuickTimeNotTried = 0;
inline constexpr std::int16_t kQuickTimeRunning = 1;
inline constexpr std::int16_t kQuickTimeFailed = 2;

// Runs the start-up once until ShutdownPlugin; a second call returns at once.
void InitPlugin(modlet::HostCallback* callback);
// Starts QuickTime at most once (until ShutdownPlugin); true while it runs.
bool StartQuickTime();
// What every QuickTime-using operation asks first: QuickTime runs, the host is bound and the
// symbol table exists.
bool QuickTimeReady();
std::int32_t GetRunMode();
void ShutdownPlugin();
// The palette notice: refreshes QuickTime's screen colours when the system palette changed.
modlet::Result NotifyPaletteChanged(const modlet::Guid* notice);
// The start-up class's shutdown slot frees the symbol table before ShutdownPlugin.
void FreeSymbolTable();

std::int32_t HostKind();
std::int32_t RunMode();
std::int16_t QuickTimeState();
double QuickTimeVersion();
bool QuickTimeVRPresent();
std::uint32_t PumpMessage();
modlet::HostCallback* SharedCallback();
modlet::HostValues* SharedValues();
modlet::HostAllocator* SharedAllocator();
const modlet::Symbol* Symbols();  // null until InitPlugin built it
OffscreenSurface* SmallSurface();

// Puts every library-wide value back as a fresh load of the library has it (tests only).
void ResetLibraryStateForTests();

}  // namespace cinebox
