// The offscreen part of the Windows graphics device interface, over plain pixel buffers.
//
// Device contexts (memory, window, screen), device-independent bitmaps in 1/4/8/16/24/32 bits per
// pixel with 40- and 12-byte headers (top-down or bottom-up), compatible bitmaps, the stretch copy
// of DIB bits (nearest pixel), rectangle fills, the window origin, device capabilities and the
// system palette. One handle table per process (this is a shared library); every call is
// thread-safe. A window draws into a pixel buffer its owner registers with registerWindowSurface.
// The screen is 32 bits deep; setScreenPaletteDevice makes it an 8-bit palette device (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gdi {

using Hgdiobj = std::uintptr_t;  // 0 = none
using Hdc = std::uintptr_t;
using Hbitmap = Hgdiobj;
using Hbrush = Hgdiobj;
using Hwnd = std::uintptr_t;
using ColorRef = std::uint32_t;  // 0x00BBGGRR

constexpr ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorRef(r) | ColorRef(g) << 8 | ColorRef(b) << 16;
}

// BITMAPINFOHEADER (40 bytes) and BITMAPCOREHEADER (12 bytes), as stored.
struct BitmapInfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;  // negative: rows run top-down
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t sizeImage;
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct BitmapCoreHeader {
  std::uint32_t size;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
};
static_assert(sizeof(BitmapCoreHeader) == 12);

struct RgbQuad {
  std::uint8_t blue, green, red, reserved;
};
struct RgbTriple {
  std::uint8_t blue, green, red;
};
struct PaletteEntry {
  std::uint8_t red, green, blue, flags;
};
struct Rect {
  std::int32_t left, top, right, bottom;
};
struct Point {
  std::int32_t x, y;
};

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kDibRgbColors = 0;
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// Stock objects.
inline constexpr int kWhiteBrush = 0;
inline constexpr int kBlackBrush = 4;

// Device capability indexes and raster capability bits.
inline constexpr int kBitsPixel = 12;
inline constexpr int kPlanes = 14;
inline constexpr int kNumColors = 24;
inline constexpr int kRasterCaps = 38;
inline constexpr int kSizePalette = 104;
inline constexpr int kRcBitBlt = 0x0001;
inline constexpr int kRcDiBitmap = 0x0080;
inline constexpr int kRcPalette = 0x0100;
inline constexpr int kRcStretchDib = 0x2000;

// Device contexts. 0 names the screen where a device context is asked for.
Hdc createCompatibleDC(Hdc dc);  // a memory DC holding a 1 x 1 monochrome bitmap
Hdc getDC(Hwnd window);          // the window's DC (0: the screen); give it back with releaseDC
int releaseDC(Hwnd window, Hdc dc);
bool deleteDC(Hdc dc);

// `info` points at a 40- or 12-byte header followed by its colour table. Null on a header that is
// not understood or absurd; *bits (may be null) then becomes null too.
Hbitmap createDIBSection(Hdc dc, const void* info, std::uint32_t usage, void** bits, void* section,
                         std::uint32_t offset);
// A bitmap in the format of the bitmap selected into `dc` (the screen's for a window or the screen).
Hbitmap createCompatibleBitmap(Hdc dc, int width, int height);
Hbrush createSolidBrush(ColorRef colour);
Hgdiobj getStockObject(int which);
// Answers the object it replaces; 0 on an invalid DC or object, or a bitmap selected elsewhere.
Hgdiobj selectObject(Hdc dc, Hgdiobj object);
Hgdiobj currentBitmap(Hdc dc);
// False for stock objects, invalid handles and bitmaps still selected into a DC.
bool deleteObject(Hgdiobj object);

// Copies a rectangle of DIB bits onto the DC, scaled by nearest pixel. Only kDibRgbColors and
// kSrcCopy; negative extents (mirroring) are refused. The number of source rows, or 0.
int stretchDIBits(Hdc dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const void* info, std::uint32_t usage, std::uint32_t rop);
int fillRect(Hdc dc, const Rect* rect, Hbrush brush);
bool invertRect(Hdc dc, const Rect* rect);
bool getWindowOrgEx(Hdc dc, Point* out);
bool setWindowOrgEx(Hdc dc, int x, int y, Point* previous);
int getDeviceCaps(Hdc dc, int index);
// Entries of the system palette; 0 unless the screen is a palette device.
std::uint32_t getSystemPaletteEntries(Hdc dc, std::uint32_t start, std::uint32_t count, PaletteEntry* out);

// What a DIB section's pixels look like: the first byte of the top row and the signed distance
// from a row to the one below it.
struct DibView {
  std::uint8_t* topRow;
  std::ptrdiff_t rowStep;
  int width;
  int height;
  int bitCount;
  std::vector<RgbQuad> colours;
};
std::optional<DibView> dibView(Hbitmap bitmap);
// Drawing straight on a bitmap's pixels, in its own coordinates (no DC, no window origin): for
// other drawing models over the same pixels. False for an invalid bitmap.
bool fillBitmapRect(Hbitmap bitmap, const Rect& rect, ColorRef colour);
bool invertBitmapRect(Hbitmap bitmap, const Rect& rect);

// Where a window's DC draws: 32-bit pixels (blue, green, red, unused), top row first. The buffer
// stays the owner's and must outlive its registration.
struct WindowSurface {
  std::uint8_t* pixels;
  int width;
  int height;
  std::ptrdiff_t stride;
};
void registerWindowSurface(Hwnd window, const WindowSurface& surface);
void unregisterWindowSurface(Hwnd window);
// What the window draws into now; nothing for a window without a registered surface.
std::optional<WindowSurface> windowSurface(Hwnd window);

// Test seam: a palette device of 8 bits with these 256 entries (empty: a fixed default palette),
// or, with false, the 32-bit screen again.
void setScreenPaletteDevice(bool palette, const std::vector<PaletteEntry>& entries = {});

}  // namespace gdi
