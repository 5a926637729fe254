// Drawing on a DC: the stretch copy of DIB bits, rectangle fills and inversions, the window origin.
#include <algorithm>
#include <cstring>

#include "gdi_state.h"

namespace gdi {

namespace {

// The device rectangle of a logical one, cut to the target.
struct Span {
  // Half-open: right and bottom are excluded.
  int left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

// Subtracts the window origin, then clamps to the target; with origin x 10, a logical left of 5
// becomes -5 and then 0.
Span clippedDeviceRect(const DeviceContext& dc, const PixelTarget& target, const Rect& logical) {
  return {std::max(0, logical.left - dc.origin.x), std::max(0, logical.top - dc.origin.y),
          std::min(target.width, logical.right - dc.origin.x),
          std::min(target.height, logical.bottom - dc.origin.y)};
}

// The source position a destination position samples: the pixel under its centre.
int nearestSource(int destination, int sourceExtent, int destinationExtent) {
  // Samples at pixel centres: source 2 over destination 4 maps 0,1,2,3 to 0,0,1,1.
  return int((2 * std::int64_t(destination) + 1) * sourceExtent / (2 * std::int64_t(destinationExtent)));
}

}  // namespace

int stretchDIBits(Hdc dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const void* info, std::uint32_t usage, std::uint32_t rop) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* device = state.dc(dc);
  // Only a colour-table usage of kDibRgbColors and a plain copy are supported.
  if (!device || !bits || usage != kDibRgbColors || rop != kSrcCopy) return 0;
  if (wDst <= 0 || hDst <= 0 || wSrc <= 0 || hSrc <= 0) return 0;
  const std::optional<DibLayout> source = readDibLayout(info);
  if (!source) return 0;
  const std::optional<PixelTarget> target = state.targetOf(*device);
  // Returning hSrc reports success, though nothing is drawn.
  if (!target) return hSrc;  // the screen itself keeps no pixels

  // The rectangle's top row counted from the top; a bottom-up DIB counts ySrc from its bottom.
  const int sourceTop = source->topDown ? ySrc : source->height - (ySrc + hSrc);
  const int x0 = std::max(0, xDst - device->origin.x),
            x1 = std::min(target->width, xDst - device->origin.x + wDst);
  std::vector<int> columns;
  int firstX = x0;
  for (int x = x0; x < x1; ++x) {
    // Maps each visible destination column to a source column; columns left of the source move
    // firstX past them, and the first one beyond the right edge ends the scan.
    const int sx = xSrc + nearestSource(x - (xDst - device->origin.x), wSrc, wDst);
    if (sx < 0) {
      firstX = x + 1;
      continue;
    }
    if (sx >= source->width) break;
    columns.push_back(sx);
  }
  if (columns.empty()) return hSrc;

  const auto* sourceBytes = static_cast<const std::uint8_t*>(bits);
  // With equal widths the nearest-pixel mapping is the identity, so 32-bit rows copy as one
  // contiguous block.
  const bool straightCopy = wSrc == wDst && source->bitCount == 32 && target->bitCount == 32;
  std::vector<Bgrx> row(columns.size());
  for (int j = 0; j < hDst; ++j) {
    const int y = yDst - device->origin.y + j;
    if (y < 0 || y >= target->height) continue;
    const int sy = sourceTop + nearestSource(j, hSrc, hDst);
    if (sy < 0 || sy >= source->height) continue;
    // Bottom-up DIBs store their top row last, so the row index is flipped.
    const int storedRow = source->topDown ? sy : source->height - 1 - sy;
    const std::uint8_t* sourceRow = sourceBytes + std::size_t(storedRow) * source->stride;
    if (straightCopy) {
      std::memcpy(target->row(y) + 4 * firstX, sourceRow + 4 * columns.front(), 4 * columns.size());
      continue;
    }
    // The selected source pixels are gathered as Bgrx, then written in the target's format from
    // firstX.
    readRow(sourceRow, source->bitCount, source->colours, columns.data(), int(columns.size()), row.data());
    writeRow(*target, target->row(y), firstX, row.data(), int(row.size()));
  }
  return hSrc;
}

int fillRect(Hdc dc, const Rect* rect, Hbrush brush) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* device = state.dc(dc);
  const Brush* fill = state.brush(brush);
  if (!device || !fill || !rect) return 0;
  const std::optional<PixelTarget> target = state.targetOf(*device);
  // A DC without pixels counts the fill as done.
  if (!target) return 1;
  const Span span = clippedDeviceRect(*device, *target, *rect);
  if (span.empty()) return 1;
  for (int y = span.top; y < span.bottom; ++y)
    fillRow(*target, target->row(y), span.left, fill->colour, span.right - span.left);
  return 1;
}

bool invertRect(Hdc dc, const Rect* rect) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* device = state.dc(dc);
  if (!device || !rect) return false;
  const std::optional<PixelTarget> target = state.targetOf(*device);
  if (!target) return true;
  const Span span = clippedDeviceRect(*device, *target, *rect);
  if (span.empty()) return true;
  for (int y = span.top; y < span.bottom; ++y)
    invertRow(*target, target->row(y), span.left, span.right - span.left);
  return true;
}

namespace {

// Runs `draw` over each row of the part of `rect` inside the bitmap.
template <typename Draw>
bool drawOnBitmap(Hbitmap bitmap, const Rect& rect, Draw draw) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const Bitmap* found = state.bitmap(bitmap);
  // Stock bitmaps are refused.
  if (!found || found->stock) return false;
  PixelTarget target{found->topRow(),      found->rowStep(),       found->layout.width,
                     found->layout.height, found->layout.bitCount, &found->layout.colours};
  // A default DeviceContext lets clippedDeviceRect be reused here; coordinates are the bitmap's
  // own.
  const DeviceContext plain;
  const Span span = clippedDeviceRect(plain, target, rect);
  for (int y = span.top; !span.empty() && y < span.bottom; ++y)
    draw(target, target.row(y), span.left, span.right - span.left);
  return true;
}

}  // namespace

bool fillBitmapRect(Hbitmap bitmap, const Rect& rect, ColorRef colour) {
  return drawOnBitmap(bitmap, rect, [colour](const PixelTarget& target, std::uint8_t* row, int x, int count) {
    fillRow(target, row, x, bgrxOf(colour), count);
  });
}

bool invertBitmapRect(Hbitmap bitmap, const Rect& rect) {
  // invertRow already has the signature the row callback needs.
  return drawOnBitmap(bitmap, rect, invertRow);
}

bool getWindowOrgEx(Hdc dc, Point* out) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  const DeviceContext* device = state.dc(dc);
  if (!device || !out) return false;
  *out = device->origin;
  return true;
}

bool setWindowOrgEx(Hdc dc, int x, int y, Point* previous) {
  GdiState& state = GdiState::instance();
  auto lock = state.lock();
  DeviceContext* device = state.dc(dc);
  if (!device) return false;
  if (previous) *previous = device->origin;
  // Only later drawing is shifted; pixels already drawn stay where they are.
  device->origin = {x, y};
  return true;
}

}  // namespace gdi
