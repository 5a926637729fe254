// Ports over windows: QuickTime draws straight into the pixels a window's owner registered with
// GDI (32 bits, blue-green-red), as a movie controller placed on a stage window does.
#pragma once

#include <cstdint>

#include "quicktime/pixel_target.h"

namespace qt {

struct WindowPortRecord;
using WindowPort = WindowPortRecord*;

// Flags of a port association: 2 asks for no idle events (we send none either way).
inline constexpr long kNoIdleEventsPortFlag = 2;

// A port over the window (a GDI window handle); null for window 0. A window without a registered
// surface gives a port with no pixels until it has one.
WindowPort createPortAssociation(std::uintptr_t window, long flags);
void destroyPortAssociation(WindowPort port);  // null is allowed
std::uintptr_t portWindow(WindowPort port);

// The stage-port pair issued before a controller draws into a window's port. The first re-reads
// where the window's pixels are now (its owner may have re-registered them after a resize); the
// second answers those pixels, which the controller then draws into.
void syncPortWithWindow(WindowPort port);
PixelTarget windowPortPixels(WindowPort port);

}  // namespace qt
