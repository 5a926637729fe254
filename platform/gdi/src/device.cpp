// The screen and windows as devices: capabilities, the system palette, window surfaces.
#include "gdi_state.h"

namespace gdi {

int getDeviceCaps(Hdc dc, int index) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  // An unknown DC answers 0, as an unknown index does.
  if (!state.dc(dc)) return 0;
  // Every DC, memory DCs included, answers for the screen it is compatible with.
  switch (index) {
    case kBitsPixel:
      return state.screenBits();
    case kPlanes:
      return 1;
    case kNumColors:
      // The 32-bit screen reports -1 colours; a palette device reports 256.
      return state.paletteDevice() ? 256 : -1;
    case kSizePalette:
      return state.paletteDevice() ? 256 : 0;
    case kRasterCaps:
      return kRcBitBlt | kRcDiBitmap | kRcStretchDib | (state.paletteDevice() ? kRcPalette : 0);
    default:
      return 0;
  }
}

std::uint32_t getSystemPaletteEntries(Hdc dc, std::uint32_t start, std::uint32_t count, PaletteEntry* out) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  if (!state.dc(dc) || !state.paletteDevice()) return 0;
  const std::vector<PaletteEntry>& palette = state.systemPalette();
  // A null out asks only for the palette size, ignoring start and count.
  if (!out) return std::uint32_t(palette.size());
  std::uint32_t copied = 0;
  // Copies from start until count entries are done or the palette ends; for example, start 250 and
  // count 10 on 256 entries copies 6.
  for (std::uint32_t i = start; i < palette.size() && copied < count; ++i) out[copied++] = palette[i];
  return copied;
}

void registerWindowSurface(Hwnd window, const WindowSurface& surface) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  // Only the description is stored, under the lock; the pixels stay the owner's.
  state.setWindowSurface(window, surface);
}

void unregisterWindowSurface(Hwnd window) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  state.removeWindowSurface(window);
}

std::optional<WindowSurface> windowSurface(Hwnd window) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  return state.windowSurface(window);
}

void setScreenPaletteDevice(bool palette, const std::vector<PaletteEntry>& entries) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  state.setPaletteDevice(palette, entries);
}

}  // namespace gdi
