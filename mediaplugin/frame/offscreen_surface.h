// An offscreen surface: one DIB section seen as a GDI bitmap in a memory DC, as a QuickTime
// graphics world and as a host image object. The record and its header come from the host's
// allocator of the plug-in context the surface is made and destroyed with.
#pragma once

#include <cstdint>

#include <gdi/gdi.h>
#include <host/modlet_abi.h>
#include <quicktime/quickdraw.h>

namespace qt {
class Movie;
}

namespace cinebox {

class PluginContext;

// Creation flags.
inline constexpr std::uint32_t kSurfaceGraphicsWorld = 1;  // also asks for the DIB section
inline constexpr std::uint32_t kSurfaceDib = 2;
inline constexpr std::uint32_t kSurfaceOwnsGdi = 4;  // added by every constructor

struct OffscreenSurface {
  qt::Rect rect;
  std::int32_t depth;
  modlet::HostImage* hostImage;
  qt::GWorldPtr graphicsWorld;
  std::uint32_t surfaceFlags;
  void* bits;
  gdi::BitmapInfoHeader* header;  // followed by its colour table
  gdi::Hdc memoryDC;
  gdi::Hbitmap dibBitmap;
};

// The most memory a surface's pixels may take: 64 M pixels at 32 bits, as QuickTime's pictures.
inline constexpr std::uint64_t kMaxSurfaceBytes = 256ull << 20;
// kMemFullErr for a surface whose pixels would take more than kMaxSurfaceBytes (no constructor
// makes one), else kNoErr.
qt::OSErr SurfaceSizeError(const qt::Rect& rect, std::int32_t depth);

OffscreenSurface* CreateSurface(const PluginContext& context, std::uint32_t flags, const qt::Rect& rect,
                                std::int32_t depth);
// Depth and header from the host's description of a drawing surface; none for other kinds.
OffscreenSurface* CreateCompatibleSurface(const PluginContext& context, std::uint32_t flags,
                                          const modlet::DrawDescription& description, const qt::Rect& rect,
                                          std::int32_t minimumDepth);
void DestroySurface(const PluginContext& context, OffscreenSurface* surface);
// colour: red, green, blue, kind (1: the bytes as they are; else red is an index of the host's
// palette). rect null: the whole surface.
void FillSurface(const PluginContext& context, OffscreenSurface* surface, const std::uint8_t colour[4],
                 const qt::Rect* rect);
gdi::Hbitmap CopySurfaceToBitmap(OffscreenSurface* surface);
// Draws the movie's poster picture into `box` of the surface; false when the movie gives none.
bool DrawMoviePoster(qt::Movie& movie, OffscreenSurface& surface, const qt::Rect& box);
// The current port for a while, put back when the scope ends.
class PortScope {
 public:
  explicit PortScope(qt::GWorldPtr world) {
    qt::getGWorld(&savedPort_, &savedDevice_);
    qt::setGWorld(world, nullptr);
  }
  ~PortScope() { qt::setGWorld(savedPort_, savedDevice_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  qt::CGrafPtr savedPort_ = nullptr;
  qt::GDHandle savedDevice_ = nullptr;
};

// Copies system palette entries into the colour table of QuickTime's main screen device.
void ApplyPaletteToQuickTime(const gdi::PaletteEntry* entries, int count);

}  // namespace cinebox
