// QuickDraw over GDI pixels: rectangles, graphics worlds over DIB sections, the current port and
// device, colours and rectangle painting, the main screen device and its colour table.
#pragma once

#include <cstdint>

#include "quicktime/qt_types.h"

namespace qt {

// Rectangles.
void macSetRect(Rect* rect, short left, short top, short right, short bottom);
void offsetRect(Rect* rect, short dh, short dv);
void insetRect(Rect* rect, short dh, short dv);
// The common part of two rectangles; false (and an empty result) when they do not meet.
bool sectRect(const Rect* a, const Rect* b, Rect* out);
void unionRect(const Rect* a, const Rect* b, Rect* out);
bool emptyRect(const Rect* rect);
bool ptInRect(Point point, const Rect* rect);

// Colour tables: ctSize is the number of entries minus one.
struct ColorSpec {
  std::int16_t value;
  RGBColor rgb;
};
struct ColorTable {
  std::int32_t ctSeed;
  std::int16_t ctFlags;
  std::int16_t ctSize;
  ColorSpec ctTable[1];
};
using CTabHandle = ColorTable**;
// A fresh seed for a colour table whose colours changed.
std::int32_t getCTSeed();

// Pixel formats of a pixel map, by what its memory holds.
inline constexpr OSType k32BGRAPixelFormat = fourCharCode("BGRA");
inline constexpr OSType k24BGRPixelFormat = fourCharCode("24BG");
inline constexpr OSType k16LE555PixelFormat = fourCharCode("L555");

struct PixMap {
  Ptr baseAddr;           // the top row
  std::int32_t rowBytes;  // from a row to the one below it; negative for rows stored bottom-up
  Rect bounds;
  std::int16_t pixelSize;  // bits per pixel
  OSType pixelFormat;      // for 1, 2, 4 and 8 bits: the bit count
  CTabHandle pmTable;      // the colours of indexed pixels; null otherwise
};
using PixMapHandle = PixMap**;

struct GDevice {
  PixMapHandle gdPMap;
  Rect gdRect;
};
using GDHandle = GDevice**;

// A graphics world: a port whose pixels are a GDI DIB section. Its fields are QuickDraw's own.
struct GWorld;
using GWorldPtr = GWorld*;
using CGrafPtr = GWorld*;
using GWorldFlags = std::uint32_t;

// A world over a DIB section selected into `dc` (colour table, device and flags must be null/0).
// Its port rectangle is (0, 0, height, width).
OSErr newGWorldFromHBITMAP(GWorldPtr* out, CTabHandle table, GDHandle device, GWorldFlags flags, void* bitmap,
                           void* dc);
void disposeGWorld(GWorldPtr world);
PixMapHandle getGWorldPixMap(GWorldPtr world);
PixMapHandle getPortPixMap(CGrafPtr port);
const Rect* getPortBounds(CGrafPtr port, Rect* out);
short getPortPixelDepth(CGrafPtr port);
void* getPortHDC(CGrafPtr port);
bool lockPixels(PixMapHandle pixels);
void unlockPixels(PixMapHandle pixels);
Ptr getPixBaseAddr(PixMapHandle pixels);
long getPixRowBytes(PixMapHandle pixels);
short getPixDepth(PixMapHandle pixels);

// The current port and device (null until set).
void getGWorld(CGrafPtr* port, GDHandle* device);
void setGWorld(CGrafPtr port, GDHandle device);

// Painting on the current port in its local coordinates.
void rgbForeColor(const RGBColor* colour);
void rgbBackColor(const RGBColor* colour);
void getForeColor(RGBColor* out);
void paintRect(const Rect* rect);   // with the foreground colour
void eraseRect(const Rect* rect);   // with the background colour
void invertRect(const Rect* rect);  // every bit of every pixel

// The main screen device: a pixel map of the screen's depth whose colour table has 256 entries.
GDHandle getMainDevice();
void ctabChanged(CTabHandle table);  // gives the table a new seed

}  // namespace qt
