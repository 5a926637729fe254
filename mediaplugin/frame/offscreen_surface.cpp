/*
 * Builds and tears down offscreen surfaces. Each surface has a record and a bitmap header with
 * colour table from the context's allocator, a memory DC holding a DIB section, optionally a
 * QuickTime graphics world over that bitmap, and a host image made from a DIB draw description.
 * Both constructors create the record with newRecord and pass it to finishSurface. finishSurface
 * checks the size, builds or keeps the header, makes the DIB section and graphics world as the
 * flags ask, and asks the host for the image. Any failure there destroys the partly made surface.
 * The remaining functions fill, copy or draw into a finished surface, or push a palette into
 * QuickTime's main device.
 */
#include "frame/offscreen_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <quicktime/memory.h>
#include <quicktime/picture.h>

#include "frame/allocation.h"
#include "frame/plugin_context.h"

namespace cinebox {

namespace {

// 2800 pixels per metre is about 71 per inch. makeDibSection writes it into both resolution
// fields.
constexpr std::int32_t kPixelsPerMetre = 2800;
constexpr std::size_t kInfoHeaderSize = sizeof(gdi::BitmapInfoHeader);

// The colour table starts right after the info header, and allocateHeader makes room for it there.
gdi::RgbQuad* colourTable(gdi::BitmapInfoHeader* header) {
  return reinterpret_cast<gdi::RgbQuad*>(reinterpret_cast<char*>(header) + kInfoHeaderSize);
}

// A header block with room for the full table of its depth, zeroed: a header that says "no table"
// for 8 bits still has one for the DIB section to read (black entries), never memory past it.
gdi::BitmapInfoHeader* allocateHeader(const PluginContext& context, std::int32_t depth) {
  // Depth 8 gives 1 << 8 = 256 entries and depth 1 gives 2. Depth 0 or below counts as 1 and also
  // gives 2. Depths above 8 get no table.
  const std::size_t entries = depth <= 8 ? std::size_t(1) << std::max(depth, 1) : 0;
  void* block = allocate(context.allocator(), kInfoHeaderSize + entries * sizeof(gdi::RgbQuad));
  if (!block) return nullptr;
  std::memset(block, 0, kInfoHeaderSize + entries * sizeof(gdi::RgbQuad));
  return static_cast<gdi::BitmapInfoHeader*>(block);
}

// The DC whose palette an 8-bit surface takes: the given one, else the host stage's, else the
// screen's (then *screen is set and must be released).
gdi::Hdc paletteDevice(const PluginContext& context, gdi::Hdc given, bool* screen) {
  *screen = false;
  if (given) return given;
  gdi::Hdc stageDc = 0;
  void* out = nullptr;
  modlet::HostCallback* callback = context.callback();
  // Only a host that answers the scripting interface can give the stage DC. Each object obtained
  // on the way is released before the function moves on.
  if (callback && callback->ops->queryInterface(callback, &modlet::kIidHostScripting, &out) == modlet::kOk) {
    auto* scripting = static_cast<modlet::HostScripting*>(out);
    modlet::HostStage* stage = nullptr;
    if (scripting->ops->stage(scripting, &stage) == modlet::kOk && stage) {
      modlet::HostStageWindow* window = nullptr;
      modlet::DrawDescription description{};
      if (stage->ops->stageWindow(stage, &window) == modlet::kOk && window) {
        // As in CreateCompatibleSurface, word 1 of a draw description holds the DC.
        if (window->ops->describe(window, &description) == modlet::kOk) stageDc = description.words[1];
        window->ops->release(window);
      }
      stage->ops->release(stage);
    }
    scripting->ops->release(scripting);
  }
  if (stageDc) return stageDc;
  *screen = true;
  // The screen DC. buildHeader releases it once the palette has been read.
  return gdi::getDC(0);
}

gdi::BitmapInfoHeader* buildHeader(const PluginContext& context, std::int32_t depth, gdi::Hdc dc) {
  gdi::BitmapInfoHeader* header = allocateHeader(context, depth);
  if (!header) return nullptr;
  gdi::RgbQuad* table = colourTable(header);
  // 1-bit surfaces get a black and white table and 8-bit ones copy the device's system palette.
  // Other depths keep the zeroed header.
  if (depth == 1) {
    table[0] = {0, 0, 0, 0};
    table[1] = {255, 255, 255, 0};
    header->clrUsed = header->clrImportant = 2;
  } else if (depth == 8) {
    bool screen = false;
    const gdi::Hdc device = paletteDevice(context, dc, &screen);
    // Only a palette device gives system palette entries. Otherwise the table stays black and
    // clrUsed stays 0.
    if (gdi::getDeviceCaps(device, gdi::kRasterCaps) & gdi::kRcPalette) {
      gdi::PaletteEntry entries[256];
      const std::uint32_t read = gdi::getSystemPaletteEntries(device, 0, 256, entries);
      for (std::uint32_t i = 0; i < read; ++i)
        table[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
      // clrUsed records how many entries were read, which may be fewer than 256.
      header->clrUsed = header->clrImportant = read;
    }
    if (screen) gdi::releaseDC(0, device);
  }
  return header;
}

// A copy of a kind-2 description's header: its first 40 bytes and, below 16 bits, its colour
// table (the full table of the depth when it names no count). Nothing for headers not understood.
gdi::BitmapInfoHeader* copyHeader(const PluginContext& context, const void* source) {
  if (!source) return nullptr;
  gdi::BitmapInfoHeader from;
  std::memcpy(&from, source, kInfoHeaderSize);
  const bool knownDepth = from.bitCount == 1 || from.bitCount == 4 || from.bitCount == 8 ||
                          from.bitCount == 16 || from.bitCount == 24 || from.bitCount == 32;
  // Header sizes above 40 bytes are accepted up to 124, but only the first 40 bytes are copied.
  // The table is read from source plus from.size.
  if (from.size < kInfoHeaderSize || from.size > 124 || !knownDepth) return nullptr;
  std::uint32_t entries = 0;
  if (from.bitCount < 16) {
    // For 4 bits, full is 16. clrUsed 0 copies 16 entries, clrUsed 10 copies 10, and clrUsed 20 is
    // refused.
    const std::uint32_t full = 1u << from.bitCount;
    if (from.clrUsed > full) return nullptr;
    entries = from.clrUsed ? from.clrUsed : full;
  }
  gdi::BitmapInfoHeader* header = allocateHeader(context, from.bitCount);
  if (!header) return nullptr;
  *header = from;
  // The copy is a plain info header followed by its table, whatever the source's header size was.
  header->size = kInfoHeaderSize;
  if (entries) {
    std::memcpy(colourTable(header), static_cast<const char*>(source) + from.size,
                entries * sizeof(gdi::RgbQuad));
    header->clrUsed = entries;
  }
  return header;
}

std::int32_t headerWidth(std::int32_t width, std::int32_t depth) {
  // 1-bit rows round up to a multiple of 32 pixels and other depths to a multiple of 4. Width 33
  // at 1 bit becomes 64, and width 5 at 8 bits becomes 8.
  const std::int32_t multiple = depth == 1 ? 32 : 4;
  return (width + multiple - 1) / multiple * multiple;
}

// The DIB section for the surface; the header (built or copied before) gets the surface's fields.
bool makeDibSection(OffscreenSurface* s) {
  gdi::BitmapInfoHeader* h = s->header;
  h->size = kInfoHeaderSize;
  // The header width is the padded row width, so the DIB can be wider than the rect.
  // CopySurfaceToBitmap copies that padded width.
  h->width = headerWidth(s->rect.right - s->rect.left, s->depth);
  // A negative height makes the DIB top-down, so bits starts at the rect's top row.
  h->height = -(s->rect.bottom - s->rect.top);
  h->planes = 1;
  h->bitCount = std::uint16_t(s->depth);
  h->compression = gdi::kBiRgb;
  h->sizeImage = 0;
  h->xPelsPerMeter = h->yPelsPerMeter = kPixelsPerMetre;
  // A memory DC already in the record is reused; otherwise a screen-compatible one is made.
  if (!s->memoryDC && !(s->memoryDC = gdi::createCompatibleDC(0))) return false;
  s->dibBitmap = gdi::createDIBSection(s->memoryDC, h, gdi::kDibRgbColors, &s->bits, nullptr, 0);
  if (!s->dibBitmap) return false;
  // With the DIB section selected into the memory DC, drawing through the DC and the graphics
  // world built on it lands in bits.
  gdi::selectObject(s->memoryDC, s->dibBitmap);
  return true;
}

OffscreenSurface* newRecord(const PluginContext& context, std::uint32_t flags, const qt::Rect& rect,
                            std::int32_t depth) {
  void* block = allocate(context.allocator(), sizeof(OffscreenSurface));
  if (!block) return nullptr;
  // Placement new value-initialises the record, so every pointer and handle starts null. That lets
  // DestroySurface run on a half-built surface.
  auto* surface = new (block) OffscreenSurface{};
  // kSurfaceOwnsGdi is always added, so DestroySurface frees the DC, bitmap and header of every
  // surface made here.
  surface->surfaceFlags = flags | kSurfaceOwnsGdi;
  surface->rect = rect;
  surface->depth = depth;
  return surface;
}

// Steps 2 to 4 of both constructors, once the header exists (or is to be built from `paletteDc`).
OffscreenSurface* finishSurface(const PluginContext& context, OffscreenSurface* s, gdi::Hdc paletteDc) {
  // A graphics world needs the DIB too, because it is built over the DIB section's bitmap and DC.
  const bool wantsDib = s->surfaceFlags & (kSurfaceGraphicsWorld | kSurfaceDib);
  // A 1000x1000 rect at 32 bits needs 4,000,000 bytes and passes. One needing more than 256 MiB
  // fails with kMemFullErr before the DIB is made.
  bool ok = !wantsDib || SurfaceSizeError(s->rect, s->depth) == qt::kNoErr;
  if (ok && wantsDib) {
    if (!s->header) s->header = buildHeader(context, s->depth, paletteDc);
    // An empty or inverted rect fails here, even though the size check passed it with its width or
    // height clamped to 0.
    ok = s->header && s->rect.right > s->rect.left && s->rect.bottom > s->rect.top && makeDibSection(s);
  }
  if (ok && (s->surfaceFlags & kSurfaceGraphicsWorld)) {
    ok = qt::newGWorldFromHBITMAP(&s->graphicsWorld, nullptr, nullptr, 0,
                                  reinterpret_cast<void*>(s->dibBitmap),
                                  reinterpret_cast<void*>(s->memoryDC)) == qt::kNoErr;
  }
  if (ok) {
    modlet::HostValues* values = context.values();
    // The host image is described as a DIB: the memory DC, the header and the pixel bits, with the
    // last word 0.
    const modlet::DrawDescription description{{modlet::kDrawDib, s->memoryDC,
                                               reinterpret_cast<std::uintptr_t>(s->header),
                                               reinterpret_cast<std::uintptr_t>(s->bits), 0}};
    ok = values && values->ops->imageOfDescription(values, &description, &s->hostImage) == modlet::kOk &&
         s->hostImage;
  }
  if (!ok) {
    // DestroySurface frees whatever was made so far, including a header copied by
    // CreateCompatibleSurface.
    DestroySurface(context, s);
    return nullptr;
  }
  return s;
}

}  // namespace

qt::OSErr SurfaceSizeError(const qt::Rect& rect, std::int32_t depth) {
  // Widths and heights below zero count as 0, so an inverted rect needs 0 bytes.
  const std::int64_t width = std::max(0, rect.right - rect.left),
                     height = std::max(0, rect.bottom - rect.top);
  const std::uint64_t rowBytes =
      std::uint64_t(headerWidth(std::int32_t(width), depth)) * std::uint64_t(std::max(depth, 1)) / 8;
  return rowBytes * std::uint64_t(height) > kMaxSurfaceBytes ? qt::kMemFullErr : qt::kNoErr;
}

OffscreenSurface* CreateSurface(const PluginContext& context, std::uint32_t flags, const qt::Rect& rect,
                                std::int32_t depth) {
  OffscreenSurface* surface = newRecord(context, flags, rect, depth);
  return surface ? finishSurface(context, surface, 0) : nullptr;
}

OffscreenSurface* CreateCompatibleSurface(const PluginContext& context, std::uint32_t flags,
                                          const modlet::DrawDescription& description, const qt::Rect& rect,
                                          std::int32_t minimumDepth) {
  const std::uintptr_t kind = description.words[0];
  gdi::Hdc paletteDc = 0;
  std::int32_t depth = 0;
  gdi::BitmapInfoHeader* header = nullptr;
  // Window and offscreen DC kinds give their DC's bit depth and later lend their palette to an
  // 8-bit header. A DIB kind gives a copy of its header. Any other kind makes no surface.
  if (kind == modlet::kDrawWindowDc || kind == modlet::kDrawOffscreenDc) {
    paletteDc = description.words[1];
    depth = gdi::getDeviceCaps(paletteDc, gdi::kBitsPixel);
  } else if (kind == modlet::kDrawDib) {
    const auto* source = reinterpret_cast<const void*>(description.words[2]);
    // A header that copyHeader refuses ends creation before any record is allocated.
    if (!(header = copyHeader(context, source))) return nullptr;
    depth = header->bitCount;
  } else {
    return nullptr;
  }
  // The surface is at least minimumDepth deep: a 16-bit DC with minimum 32 gives a 32-bit surface.
  OffscreenSurface* surface = newRecord(context, flags, rect, std::max(depth, minimumDepth));
  if (!surface) {
    // The copied header is the only thing allocated so far.
    release(context.allocator(), header);
    return nullptr;
  }
  // With the header stored, finishSurface keeps it instead of building one, and DestroySurface
  // frees it.
  surface->header = header;
  return finishSurface(context, surface, paletteDc);
}

void DestroySurface(const PluginContext& context, OffscreenSurface* surface) {
  if (!surface) return;
  // Teardown runs graphics world first, then host image, then the DC and DIB they were made over,
  // then header and record.
  if (surface->graphicsWorld) qt::disposeGWorld(surface->graphicsWorld);
  if (surface->hostImage)
    surface->hostImage->ops->release(reinterpret_cast<modlet::Object*>(surface->hostImage));
  if (surface->surfaceFlags & kSurfaceOwnsGdi) {
    if (surface->memoryDC) gdi::deleteDC(surface->memoryDC);
    if (surface->dibBitmap) gdi::deleteObject(surface->dibBitmap);
    release(context.allocator(), surface->header);
  }
  surface->~OffscreenSurface();
  release(context.allocator(), surface);
}

void FillSurface(const PluginContext& context, OffscreenSurface* surface, const std::uint8_t colour[4],
                 const qt::Rect* rect) {
  if (!surface || !surface->graphicsWorld) return;
  std::uint8_t rgb[4] = {colour[0], colour[1], colour[2], 0};
  // Kind 1 uses the bytes as RGB. Any other kind asks the host to turn index colour[0] into rgb,
  // and keeps the given bytes when there is no values interface.
  if (colour[3] != 1) {
    modlet::HostValues* values = context.values();
    if (values) values->ops->paletteColour(values, colour[0], rgb);
  }
  // Multiplying by 257 spreads 0..255 over QuickDraw's 16-bit range: 255 becomes 65535 and 128
  // becomes 32896.
  const qt::RGBColor fore{std::uint16_t(rgb[0] * 257), std::uint16_t(rgb[1] * 257),
                          std::uint16_t(rgb[2] * 257)};
  // Painting goes to the surface's graphics world, and the previous port returns when port goes
  // out of scope.
  PortScope port(surface->graphicsWorld);
  qt::rgbForeColor(&fore);
  qt::Rect whole;
  // With no rect given, the port bounds of the graphics world are painted.
  qt::paintRect(rect ? rect : qt::getPortBounds(surface->graphicsWorld, &whole));
}

gdi::Hbitmap CopySurfaceToBitmap(OffscreenSurface* surface) {
  if (!surface || !surface->header || !surface->memoryDC || !surface->bits || !surface->dibBitmap) return 0;
  // Uses the padded header width rather than the rect width, so the copy includes any row padding.
  const int width = surface->header->width;
  const int height = surface->rect.bottom - surface->rect.top;
  const gdi::Hbitmap bitmap = gdi::createCompatibleBitmap(surface->memoryDC, width, height);
  if (!bitmap) return 0;
  // The new bitmap is selected only for the copy. The DIB section is put back right after, whether
  // the copy succeeded or not.
  gdi::selectObject(surface->memoryDC, bitmap);
  const int copied = gdi::stretchDIBits(surface->memoryDC, 0, 0, width, height, 0, 0, width, height,
                                        surface->bits, surface->header, gdi::kDibRgbColors, gdi::kSrcCopy);
  gdi::selectObject(surface->memoryDC, surface->dibBitmap);
  // stretchDIBits returns the number of scan lines copied. On 0 the new bitmap is deleted and
  // nothing is returned.
  if (copied == 0) {
    gdi::deleteObject(bitmap);
    return 0;
  }
  return bitmap;
}

bool DrawMoviePoster(qt::Movie& movie, OffscreenSurface& surface, const qt::Rect& box) {
  // The port is set before the poster is fetched and stays until return, so the picture draws into
  // the surface.
  PortScope port(surface.graphicsWorld);
  const qt::PicHandle poster = qt::getMoviePosterPict(movie);
  if (!poster) return false;
  qt::drawPicture(poster, &box);
  // The poster picture is disposed right after drawing, so the caller keeps nothing from it.
  qt::killPicture(poster);
  return true;
}

void ApplyPaletteToQuickTime(const gdi::PaletteEntry* entries, int count) {
  const qt::GDHandle device = qt::getMainDevice();
  if (!device || !entries) return;
  // The colour table is reached through the main device's pixel map.
  const qt::CTabHandle table = (*(*device)->gdPMap)->pmTable;
  if (!table) return;
  qt::hLock(reinterpret_cast<qt::Handle>(table));
  // Copies no more entries than ctSize: a count of 256 with ctSize 255 copies 255 entries.
  const int copied = std::min(count, int((*table)->ctSize));
  for (int i = 0; i < copied; ++i) {
    qt::RGBColor& rgb = (*table)->ctTable[i].rgb;
    // Shifting by 8 puts each 8-bit component in the high byte, so 255 becomes 65280.
    rgb = {std::uint16_t(entries[i].red << 8), std::uint16_t(entries[i].green << 8),
           std::uint16_t(entries[i].blue << 8)};
  }
  (*table)->ctSeed = qt::getCTSeed();
  qt::hUnlock(reinterpret_cast<qt::Handle>(table));
}

}  // namespace cinebox
