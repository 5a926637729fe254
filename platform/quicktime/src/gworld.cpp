// Graphics worlds over GDI DIB sections, the current port, and painting on it.
#include "color_tables.h"
#include "quicktime/memory.h"

namespace qt {

// The port record. pixMap describes the DIB's pixels and portRect is the local frame. The two
// colours feed paintRect and eraseRect, and bitmap and dc are the caller's GDI objects.
// disposeGWorld frees only the record and its pixMap.
struct GWorld {
  PixMapHandle pixMap = nullptr;
  Rect portRect{};
  RGBColor foreColor{0, 0, 0};
  RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
  gdi::Hbitmap bitmap = 0;
  gdi::Hdc dc = 0;
};

namespace {

struct CurrentPort {
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;
};
// One current port and device for the whole process, set by setGWorld and read by every drawing
// call below, with no lock.
CurrentPort current;

// A depth without a named format, such as 8, yields the depth itself as the code.
OSType pixelFormatOf(int bitCount) {
  switch (bitCount) {
    case 32:
      return k32BGRAPixelFormat;
    case 24:
      return k24BGRPixelFormat;
    case 16:
      return k16LE555PixelFormat;
    default:
      return OSType(bitCount);
  }
}

// The colour table is freed while its owner is still readable; a 32-bit pixMap's null table is
// passed to disposeHandle, which accepts null.
void disposePixMap(PixMapHandle pixMap) {
  if (!pixMap) return;
  disposeHandle(reinterpret_cast<Handle>((*pixMap)->pmTable));
  disposeHandle(reinterpret_cast<Handle>(pixMap));
}

// Keeps the high byte of each 16-bit component: 0xFFFF becomes 255 and 0x80FF becomes 128.
gdi::ColorRef colorRefOf(const RGBColor& c) {
  return gdi::rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
}

// The port's local rectangle in the bitmap's own coordinates.
gdi::Rect bitmapRect(const GWorld& world, const Rect& local) {
  // Example: with portRect's left at 10 and top at 20, a local rect whose left is 15 and top is 25
  // starts at 5, 5 in the bitmap.
  return {local.left - world.portRect.left, local.top - world.portRect.top, local.right - world.portRect.left,
          local.bottom - world.portRect.top};
}

}  // namespace

OSErr newGWorldFromHBITMAP(GWorldPtr* out, CTabHandle table, GDHandle device, GWorldFlags flags, void* bitmap,
                           void* dc) {
  if (!out) return kParamErr;
  *out = nullptr;
  // Only a plain DIB section is taken: any colour table, device or flag is refused.
  if (table || device || flags) return kParamErr;
  const auto handle = reinterpret_cast<gdi::Hbitmap>(bitmap);
  const std::optional<gdi::DibView> view = gdi::dibView(handle);
  // Past 0x7FFF the width or height would not fit the 16-bit fields of Rect.
  if (!view || view->width > 0x7FFF || view->height > 0x7FFF) return kParamErr;

  auto pixMap = reinterpret_cast<PixMapHandle>(newHandle(sizeof(PixMap)));
  if (!pixMap) return kMemFullErr;
  CTabHandle colours = nullptr;
  // Depths of 8 bits or fewer get a table copied from the DIB's palette. If that fails, the pixMap
  // is freed before returning.
  if (view->bitCount <= 8 && !(colours = colorTableOf(view->colours))) {
    disposeHandle(reinterpret_cast<Handle>(pixMap));
    return kMemFullErr;
  }
  // bounds starts at 0, 0 and spans the DIB's height and width, so local coordinates begin at the
  // top-left pixel.
  const Rect bounds{0, 0, std::int16_t(view->height), std::int16_t(view->width)};
  **pixMap = {reinterpret_cast<Ptr>(view->topRow), std::int32_t(view->rowStep),   bounds,
              std::int16_t(view->bitCount),        pixelFormatOf(view->bitCount), colours};
  auto* world = new GWorld;
  world->pixMap = pixMap;
  world->portRect = bounds;
  world->bitmap = handle;
  world->dc = reinterpret_cast<gdi::Hdc>(dc);
  *out = world;
  return kNoErr;
}

void disposeGWorld(GWorldPtr world) {
  if (!world) return;
  // Forgets the current port when it is the one going away, so later drawing calls do nothing.
  if (current.port == world) current.port = nullptr;
  disposePixMap(world->pixMap);
  delete world;
}

PixMapHandle getGWorldPixMap(GWorldPtr world) {
  return world ? world->pixMap : nullptr;
}
PixMapHandle getPortPixMap(CGrafPtr port) {
  return getGWorldPixMap(port);
}

const Rect* getPortBounds(CGrafPtr port, Rect* out) {
  if (port && out) *out = port->portRect;
  return out;
}

short getPortPixelDepth(CGrafPtr port) {
  // Reads pixelSize through the pixMap, so a non-null port must have one; a null port answers 0.
  return port ? (*port->pixMap)->pixelSize : 0;
}
void* getPortHDC(CGrafPtr port) {
  return port ? reinterpret_cast<void*>(port->dc) : nullptr;
}

// The pixels of a DIB section never move, so locking only reports that they are there.
bool lockPixels(PixMapHandle pixels) {
  return pixels && *pixels && (*pixels)->baseAddr;
}
void unlockPixels(PixMapHandle) {}
Ptr getPixBaseAddr(PixMapHandle pixels) {
  return pixels ? (*pixels)->baseAddr : nullptr;
}
long getPixRowBytes(PixMapHandle pixels) {
  return pixels ? (*pixels)->rowBytes : 0;
}
short getPixDepth(PixMapHandle pixels) {
  return pixels ? (*pixels)->pixelSize : 0;
}

void getGWorld(CGrafPtr* port, GDHandle* device) {
  if (port) *port = current.port;
  if (device) *device = current.device;
}

void setGWorld(CGrafPtr port, GDHandle device) {
  // Stored without checks; a null port turns the drawing calls below into no-ops.
  current = {port, device};
}

void rgbForeColor(const RGBColor* colour) {
  if (current.port && colour) current.port->foreColor = *colour;
}

void rgbBackColor(const RGBColor* colour) {
  if (current.port && colour) current.port->backColor = *colour;
}

void getForeColor(RGBColor* out) {
  if (out) *out = current.port ? current.port->foreColor : RGBColor{0, 0, 0};
}

// Fills the local rect, mapped into the bitmap, with the port's foreground colour. Nothing is
// drawn with no current port or a null rect.
void paintRect(const Rect* rect) {
  if (current.port && rect)
    gdi::fillBitmapRect(current.port->bitmap, bitmapRect(*current.port, *rect),
                        colorRefOf(current.port->foreColor));
}

void eraseRect(const Rect* rect) {
  if (current.port && rect)
    gdi::fillBitmapRect(current.port->bitmap, bitmapRect(*current.port, *rect),
                        colorRefOf(current.port->backColor));
}

void invertRect(const Rect* rect) {
  if (current.port && rect) gdi::invertBitmapRect(current.port->bitmap, bitmapRect(*current.port, *rect));
}

}  // namespace qt
