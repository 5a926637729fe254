// Device contexts, bitmaps and brushes: making, selecting and deleting them.
#include "gdi_state.h"

namespace gdi {

namespace {

// The layout of a device-dependent bitmap in the format of what a DC draws on.
DibLayout compatibleLayout(GdiState& state, const DeviceContext* dc, int width, int height) {
  DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.topDown = true;
  // Starts from the screen's depth, 8 bits on a palette device and 32 otherwise.
  layout.bitCount = state.screenBits();
  // A memory DC copies its selected bitmap's format; a fresh memory DC holds the 1-bit stock
  // bitmap, so its compatible bitmaps are black and white.
  if (dc && dc->kind == DeviceContext::Kind::Memory) {
    if (const Bitmap* selected = state.bitmap(dc->bitmap)) {
      layout.bitCount = selected->layout.bitCount;
      layout.colours = selected->layout.colours;
    }
  } else if (state.paletteDevice()) {
    // Only for a screen DC, a window DC or no DC on a palette device: red-green-blue palette
    // entries become a blue-green-red table.
    for (const PaletteEntry& e : state.systemPalette()) layout.colours.push_back({e.blue, e.green, e.red, 0});
  }
  // The stride follows the bit count just chosen.
  layout.stride = dibStride(width, layout.bitCount);
  return layout;
}

}  // namespace

Hdc createCompatibleDC(Hdc dc) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  // A zero DC is accepted; a nonzero one must exist.
  if (dc && !state.dc(dc)) return 0;
  DeviceContext memory;
  memory.bitmap = state.stockBitmap();
  memory.brush = state.stockBrush(kWhiteBrush);
  return state.add(memory);
}

Hdc getDC(Hwnd window) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  DeviceContext dc;
  // A zero window gives a screen DC; a window DC is made even without a registered surface, but
  // draws nothing until one is registered.
  dc.kind = window ? DeviceContext::Kind::Window : DeviceContext::Kind::Screen;
  dc.window = window;
  dc.brush = state.stockBrush(kWhiteBrush);
  return state.add(dc);
}

int releaseDC(Hwnd window, Hdc dc) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* found = state.dc(dc);
  // Memory DCs go through deleteDC, and a DC is released only for the window it was got for.
  if (!found || found->kind == DeviceContext::Kind::Memory || found->window != window) return 0;
  state.erase(dc);
  return 1;
}

bool deleteDC(Hdc dc) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* found = state.dc(dc);
  if (!found) return false;
  // Unmarks the bitmap so deleteObject will accept it; the bitmap itself stays.
  if (Bitmap* selected = state.bitmap(found->bitmap); selected && !selected->stock)
    selected->selectedInto = 0;
  state.erase(dc);
  return true;
}

Hbitmap createDIBSection(Hdc dc, const void* info, std::uint32_t usage, void** bits, void* section,
                         std::uint32_t /*offset*/) {
  // Cleared first so that every failure below leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  if ((dc && !state.dc(dc)) || usage != kDibRgbColors || section) return 0;
  std::optional<DibLayout> layout = readDibLayout(info);
  if (!layout) return 0;
  std::optional<Bitmap> bitmap = makeBitmap(std::move(*layout));
  if (!bitmap) return 0;
  // The pixel block moves with the Bitmap into the map, so this pointer holds until the bitmap is
  // deleted.
  if (bits) *bits = bitmap->pixels.get();
  return state.add(std::move(*bitmap));
}

Hbitmap createCompatibleBitmap(Hdc dc, int width, int height) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* found = state.dc(dc);
  // With dc 0, found is null and the bitmap takes the screen's format.
  if ((dc && !found) || width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return 0;
  std::optional<Bitmap> bitmap = makeBitmap(compatibleLayout(state, found, width, height));
  return bitmap ? state.add(std::move(*bitmap)) : 0;
}

Hbrush createSolidBrush(ColorRef colour) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  return state.add(Brush{bgrxOf(colour), false});
}

Hgdiobj getStockObject(int which) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  // Only the two stock brushes are reachable; other values give 0.
  return state.stockBrush(which);
}

Hgdiobj selectObject(Hdc dc, Hgdiobj object) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  DeviceContext* target = state.dc(dc);
  if (!target) return 0;
  // Brushes are tried first and may be selected into any kind of DC.
  if (state.brush(object)) {
    const Hbrush previous = target->brush;
    target->brush = object;
    return previous;
  }
  Bitmap* bitmap = state.bitmap(object);
  if (!bitmap || target->kind != DeviceContext::Kind::Memory) return 0;
  // A non-stock bitmap may sit in only one DC; reselecting it into its own DC is allowed.
  if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc) return 0;
  const Hbitmap previous = target->bitmap;
  // The old bitmap is unmarked before the new one is marked, so reselecting the current bitmap
  // leaves it marked with dc.
  if (Bitmap* old = state.bitmap(previous); old && !old->stock) old->selectedInto = 0;
  if (!bitmap->stock) bitmap->selectedInto = dc;
  target->bitmap = object;
  return previous;
}

Hgdiobj currentBitmap(Hdc dc) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* found = state.dc(dc);
  return found ? found->bitmap : 0;
}

bool deleteObject(Hgdiobj object) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  if (const Bitmap* bitmap = state.bitmap(object)) {
    if (bitmap->stock || bitmap->selectedInto) return false;
  } else if (const Brush* brush = state.brush(object)) {
    if (brush->stock) return false;
  } else {
    // DCs and unknown handles are refused here.
    return false;
  }
  state.erase(object);
  return true;
}

std::optional<DibView> dibView(Hbitmap bitmap) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const Bitmap* found = state.bitmap(bitmap);
  if (!found) return std::nullopt;
  // These pointers outlive the lock and hold until the bitmap is deleted.
  return DibView{found->topRow(),      found->rowStep(),       found->layout.width,
                 found->layout.height, found->layout.bitCount, found->layout.colours};
}

}  // namespace gdi
