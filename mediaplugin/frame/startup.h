// Starting and ending QuickTime and binding the host interfaces the whole plug-in shares: the
// writers of the library's PluginContext.
#pragma once

#include <cstdint>

#include <gdi/gdi.h>
#include <host/modlet_abi.h>

#include "frame/plugin_context.h"

namespace cinebox {

inline constexpr std::int32_t kRunModeAuthor = 1;
inline constexpr std::int32_t kRunModeProjector = 2;
inline constexpr std::int32_t kRunModePlugin = 3;
inline constexpr std::int32_t kRunModeOther = 4;

// Runs the start-up once until ShutdownPlugin; a second call returns at once.
void InitPlugin(modlet::HostCallback* callback);
// Starts QuickTime at most once (until ShutdownPlugin); true while it runs.
bool StartQuickTime();
void ShutdownPlugin();
// The palette notice: refreshes QuickTime's screen colours when the system palette changed.
modlet::Result NotifyPaletteChanged(const modlet::Guid* notice);
// The start-up class's shutdown slot frees the symbol table before ShutdownPlugin.
void FreeSymbolTable();

// Puts every library-wide value back as a fresh load of the library has it (tests only).
void ResetLibraryStateForTests();

}  // namespace cinebox
