/*
 * Ties a window handle to a 32-bit pixel target taken from its surface. The target is a snapshot,
 * updated only by syncPortWithWindow. Ports are heap records that last until
 * destroyPortAssociation.
 */
#include "quicktime/window_port.h"

#include "gdi/gdi.h"

namespace qt {

struct WindowPortRecord {
  std::uintptr_t window = 0;
  PixelTarget pixels;
};

WindowPort createPortAssociation(std::uintptr_t window, long /*flags*/) {
  // A window handle of 0 gets no port.
  if (!window) return nullptr;
  auto* port = new WindowPortRecord{window, {}};
  syncPortWithWindow(port);
  return port;
}

void destroyPortAssociation(WindowPort port) {
  delete port;
}

std::uintptr_t portWindow(WindowPort port) {
  return port ? port->window : 0;
}

void syncPortWithWindow(WindowPort port) {
  if (!port) return;
  const std::optional<gdi::WindowSurface> surface = gdi::windowSurface(port->window);
  // A window with no surface, or with a stride that is not positive, gets an empty target.
  port->pixels = surface && surface->stride > 0
                     ? PixelTarget{surface->pixels, int(surface->stride), surface->width, surface->height, 32}
                     : PixelTarget{};
}

PixelTarget windowPortPixels(WindowPort port) {
  return port ? port->pixels : PixelTarget{};
}

}  // namespace qt
