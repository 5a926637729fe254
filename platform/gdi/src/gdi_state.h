// The process's GDI objects behind their handles, and the screen. Every public call takes the
// state's lock for its whole run.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dib_layout.h"
#include "pixel_rows.h"

namespace gdi {

// Pixel memory comes from calloc.
struct FreeBytes {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};

struct Bitmap {
  DibLayout layout;
  std::unique_ptr<std::uint8_t[], FreeBytes> pixels;
  bool stock = false;
  Hdc selectedInto = 0;

  // Row 0 is the top row whatever order the rows are stored in.
  std::uint8_t* topRow() const {
    return layout.topDown ? pixels.get() : pixels.get() + layout.stride * std::size_t(layout.height - 1);
  }
  std::ptrdiff_t rowStep() const {
    return layout.topDown ? std::ptrdiff_t(layout.stride) : -std::ptrdiff_t(layout.stride);
  }
};

struct Brush {
  Bgrx colour = 0;
  bool stock = false;
};

struct DeviceContext {
  enum class Kind { Memory, Window, Screen };
  Kind kind = Kind::Memory;
  Hbitmap bitmap = 0;  // memory DCs only
  Hbrush brush = 0;    // the brush selected (fills take theirs as an argument)
  Hwnd window = 0;     // window DCs only
  Point origin{0, 0};
};

class GdiState {
 public:
  static GdiState& instance();

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

  Hgdiobj add(Bitmap bitmap);
  Hgdiobj add(Brush brush);
  Hdc add(DeviceContext dc);
  Bitmap* bitmap(Hgdiobj handle);
  Brush* brush(Hgdiobj handle);
  DeviceContext* dc(Hdc handle);
  void erase(Hgdiobj handle) { objects_.erase(handle); }

  Hbitmap stockBitmap() const { return stockBitmap_; }
  Hbrush stockBrush(int which) const;

  // Where a DC draws; nothing for the screen or a window without a registered surface.
  std::optional<PixelTarget> targetOf(const DeviceContext& dc);

  int screenBits() const { return paletteDevice_ ? 8 : 32; }
  bool paletteDevice() const { return paletteDevice_; }
  const std::vector<PaletteEntry>& systemPalette() const { return systemPalette_; }
  void setPaletteDevice(bool palette, const std::vector<PaletteEntry>& entries);

  void setWindowSurface(Hwnd window, const WindowSurface& surface) { windows_[window] = surface; }
  void removeWindowSurface(Hwnd window) { windows_.erase(window); }
  std::optional<WindowSurface> windowSurface(Hwnd window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  GdiState();

  using Object = std::variant<Bitmap, Brush, DeviceContext>;
  Hgdiobj insert(Object object);

  std::mutex mutex_;
  std::unordered_map<Hgdiobj, Object> objects_;
  Hgdiobj nextHandle_ = 0x10000;
  Hbitmap stockBitmap_ = 0;
  Hbrush whiteBrush_ = 0;
  Hbrush blackBrush_ = 0;
  bool paletteDevice_ = false;
  std::vector<PaletteEntry> systemPalette_;
  std::map<Hwnd, WindowSurface> windows_;
  std::vector<RgbQuad> windowColours_;  // empty: window surfaces are 32-bit
};

// A bitmap of the given layout with zeroed pixels; nothing when the memory cannot be had.
std::optional<Bitmap> makeBitmap(DibLayout layout);

}  // namespace gdi
