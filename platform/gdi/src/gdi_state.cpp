/*
 * Holds the single process-wide table of GDI objects and the screen settings. Bitmaps, brushes and
 * device contexts live as alternatives of one variant in a map keyed by handle. insert hands out
 * the handles, and the typed lookups return null when a handle is missing or names another kind.
 * The constructor fills the table with a 1 x 1 monochrome stock bitmap and white and black stock
 * brushes before any caller can add objects. targetOf turns a DC into the pixel buffer it draws
 * on, taken from its selected bitmap or from its window's registered surface.
 */
#include "gdi_state.h"

#include <algorithm>
#include <cstdlib>

namespace gdi {

namespace {

// The palette a palette device starts with: a 6 x 6 x 6 colour cube, then a grey ramp.
std::vector<PaletteEntry> defaultSystemPalette() {
  std::vector<PaletteEntry> entries;
  // Index r*36 + g*6 + b holds each cube colour; steps of 51 span 0 to 255 in five steps.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51), 0});
  // The ramp fills the 40 slots left after the 216 cube colours; i = 0 gives 8 and i = 1 gives 8 +
  // 248/39 = 14.
  for (int i = 0; entries.size() < 256; ++i) {
    const std::uint8_t grey = std::uint8_t(8 + i * 248 / 39);
    entries.push_back({grey, grey, grey, 0});
  }
  return entries;
}

DibLayout monochromeLayout(int width, int height) {
  DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.topDown = true;
  layout.bitCount = 1;
  layout.stride = dibStride(width, 1);
  layout.colours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  return layout;
}

}  // namespace

std::optional<Bitmap> makeBitmap(DibLayout layout) {
  Bitmap bitmap;
  // Zeroed pages the system hands out as they are first touched: a large bitmap costs memory and
  // time only for the rows that are drawn or read.
  bitmap.pixels.reset(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(layout.imageBytes(), 1), 1)));
  // The max with 1 above keeps an empty image from getting a null block that would read as
  // failure.
  if (!bitmap.pixels) return std::nullopt;
  // imageBytes was already read for the allocation, so moving the layout in only now is required.
  bitmap.layout = std::move(layout);
  return bitmap;
}

GdiState& GdiState::instance() {
  // Built once on first use; C++ makes that first construction thread-safe.
  static GdiState state;
  return state;
}

GdiState::GdiState() : systemPalette_(defaultSystemPalette()) {
  Bitmap mono = *makeBitmap(monochromeLayout(1, 1));
  // Stock objects cannot be deleted and never record a DC, so one can sit in many DCs at once.
  mono.stock = true;
  stockBitmap_ = insert(std::move(mono));
  whiteBrush_ = insert(Brush{0x00FFFFFF, true});
  blackBrush_ = insert(Brush{0, true});
}

Hgdiobj GdiState::insert(Object object) {
  // Handles run 0x10000, 0x10004, 0x10008 and so on and are never reused after erase, so 0 stays
  // free to mean failure.
  const Hgdiobj handle = nextHandle_;
  nextHandle_ += 4;
  objects_.emplace(handle, std::move(object));
  return handle;
}

Hgdiobj GdiState::add(Bitmap bitmap) {
  return insert(std::move(bitmap));
}
Hgdiobj GdiState::add(Brush brush) {
  return insert(brush);
}
Hdc GdiState::add(DeviceContext dc) {
  return insert(dc);
}

template <typename T>
static T* find(std::unordered_map<Hgdiobj, std::variant<Bitmap, Brush, DeviceContext>>& objects, Hgdiobj h) {
  auto found = objects.find(h);
  // get_if yields null when the handle holds another kind, so a brush handle looked up as a bitmap
  // finds nothing.
  return found == objects.end() ? nullptr : std::get_if<T>(&found->second);
}

Bitmap* GdiState::bitmap(Hgdiobj handle) {
  return find<Bitmap>(objects_, handle);
}
Brush* GdiState::brush(Hgdiobj handle) {
  return find<Brush>(objects_, handle);
}
DeviceContext* GdiState::dc(Hdc handle) {
  return find<DeviceContext>(objects_, handle);
}

Hbrush GdiState::stockBrush(int which) const {
  if (which == kWhiteBrush) return whiteBrush_;
  if (which == kBlackBrush) return blackBrush_;
  return 0;
}

std::optional<PixelTarget> GdiState::targetOf(const DeviceContext& dc) {
  PixelTarget target;
  if (dc.kind == DeviceContext::Kind::Memory) {
    Bitmap* selected = bitmap(dc.bitmap);
    if (!selected) return std::nullopt;
    target.topRow = selected->topRow();
    target.rowStep = selected->rowStep();
    target.width = selected->layout.width;
    target.height = selected->layout.height;
    target.bitCount = selected->layout.bitCount;
    // Points into the bitmap held in the map; it stays valid until that bitmap is erased, since
    // rehashing does not move elements.
    target.colours = &selected->layout.colours;
    return target;
  }
  if (dc.kind == DeviceContext::Kind::Window) {
    auto found = windows_.find(dc.window);
    if (found == windows_.end()) return std::nullopt;
    target.topRow = found->second.pixels;
    target.rowStep = found->second.stride;
    target.width = found->second.width;
    target.height = found->second.height;
    target.bitCount = 32;
    target.colours = &windowColours_;
    return target;
  }
  // Screen DCs have no pixel buffer here.
  return std::nullopt;
}

void GdiState::setPaletteDevice(bool palette, const std::vector<PaletteEntry>& entries) {
  paletteDevice_ = palette;
  systemPalette_ = entries.empty() ? defaultSystemPalette() : entries;
  // Pads a short table with zeroed entries or cuts a long one, so systemPalette always holds 256
  // entries.
  systemPalette_.resize(256);
}

}  // namespace gdi
