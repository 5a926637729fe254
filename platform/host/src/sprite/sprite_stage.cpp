/*
 * Emulates a modlet drawing stage on the gdi layer. The window's pixels live in a byte buffer
 * registered as its surface, and the offscreen picture is a top-down 32-bit DIB section selected
 * into a memory DC. Three destination contexts, kinds 1 to 3, share one ops table whose draw entry
 * routes back to drawImage. drawImage stretch-copies an image by nearest pixel into either buffer
 * and can skip a background colour. Both buffers use width*4 rows, so the offscreen picture
 * reaches the window in a single block copy.
 */
#include "host/sprite_stage.h"

#include <algorithm>
#include <cstring>

#include "host/modlet_host.h"

namespace host {

namespace {

// Pre-increments a process-wide counter, so each stage gets a handle one above the previous one,
// and the first is one above the starting value.
gdi::Hwnd newWindowHandle() {
  static gdi::Hwnd next = 0x5A6E0000;
  return ++next;
}

// A 32-bit picture to copy from: its first row and the distance between rows.
struct SourcePixels {
  const std::uint8_t* top = nullptr;
  // Signed: it is negative for bottom-up pictures, so row y always starts at top + rowStep * y.
  std::ptrdiff_t rowStep = 0;
  int width = 0, height = 0;
};

// Gives an empty result (top null) for anything but a usable 32-bit picture. The DIB kind carries
// its header and bits in words 2 and 3, the layout describe writes. A positive height means
// bottom-up rows, so top points at the last row in memory. Example: width 10 and height 4 give a
// stride of 40, top at bits + 120 and rowStep -40.
SourcePixels pixelsOf(const modlet::DrawDescription& description) {
  SourcePixels out;
  if (description.words[0] == modlet::kDrawDib) {
    const auto* header = reinterpret_cast<const gdi::BitmapInfoHeader*>(description.words[2]);
    auto* bits = reinterpret_cast<const std::uint8_t*>(description.words[3]);
    if (!header || !bits || header->bitCount != 32 || header->width <= 0 || header->height == 0) return out;
    out.width = header->width;
    out.height = header->height < 0 ? -header->height : header->height;
    const std::ptrdiff_t stride = std::ptrdiff_t(out.width) * 4;
    out.top = header->height < 0 ? bits : bits + stride * (out.height - 1);
    out.rowStep = header->height < 0 ? stride : -stride;
    return out;
  }
  // Other kinds carry only a DC in word 1, and the picture read is the bitmap currently selected
  // into it.
  auto view = gdi::dibView(gdi::currentBitmap(gdi::Hdc(description.words[1])));
  if (!view || view->bitCount != 32) return out;
  return {view->topRow, view->rowStep, view->width, view->height};
}

// The colour entry as blue, green, red: an RGB entry (fourth byte set) or a palette index.
std::uint32_t resolved(std::uint32_t entry) {
  std::uint8_t r, g, b;
  // Example: 0x01336699 has its fourth byte set, giving red 0x99, green 0x66 and blue 0x33, packed
  // as 0x996633. That matches the low three bytes of a 32-bit pixel, so drawImage can compare it
  // with pixel & 0xFFFFFF.
  if (entry >> 24) {
    r = std::uint8_t(entry), g = std::uint8_t(entry >> 8), b = std::uint8_t(entry >> 16);
  } else {
    gdi::PaletteEntry colour{};
    gdi::getSystemPaletteEntries(0, entry & 0xFF, 1, &colour);
    r = colour.red, g = colour.green, b = colour.blue;
  }
  return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16;
}

}  // namespace

struct ContextOps {
  // Relies on face being the first member of Context, which is how the constructor's initialiser
  // lays it out.
  static SpriteStage::Context& of(modlet::HostDrawingDestination* self) {
    return *reinterpret_cast<SpriteStage::Context*>(self);
  }
  static modlet::Result query(modlet::HostDrawingDestination*, const modlet::Guid*, void** out) {
    *out = nullptr;
    return modlet::kNoSuchInterface;
  }
  // The stage owns its contexts: references are not counted.
  static std::uint32_t reference(modlet::HostDrawingDestination*) { return 1; }
  // Word 0 is the kind. The DIB kind gives the offscreen DC, the header address and the bits in
  // words 1 to 3, exactly what pixelsOf reads back. The window kind gives its DC and window
  // handle; the third kind gives only the offscreen DC. The addresses stay valid only while the
  // stage lives.
  static modlet::Result describe(modlet::HostDrawingDestination* self, modlet::DrawDescription* out) {
    const SpriteStage::Context& context = of(self);
    const SpriteStage& stage = *context.stage;
    *out = {};
    out->words[0] = context.kind;
    switch (context.kind) {
      case modlet::kDrawWindowDc:
        out->words[1] = stage.windowDc_;
        out->words[2] = stage.window_;
        break;
      case modlet::kDrawDib:
        out->words[1] = stage.offscreenDc_;
        out->words[2] = reinterpret_cast<std::uintptr_t>(&stage.offscreenHeader_);
        out->words[3] = reinterpret_cast<std::uintptr_t>(stage.offscreenBits_);
        break;
      default:
        out->words[1] = stage.offscreenDc_;
        break;
    }
    return modlet::kOk;
  }
  // Only a null rectangle or image is reported; anything drawImage skips still answers kOk. The
  // last argument is ignored.
  static modlet::Result draw(modlet::HostDrawingDestination* self, const modlet::HostRect* source,
                             modlet::HostImage* image, const modlet::HostRect* destination, std::int32_t ink,
                             const std::uint32_t* colours, std::uintptr_t) {
    if (!source || !image || !destination) return modlet::kBadArgument;
    of(self).stage->drawImage(of(self), *source, image, *destination, ink, colours);
    return modlet::kOk;
  }
  // Slot positions matter: query is 0, the two reference slots are 1 and 2, describe is 5 and draw
  // is 7, the draw slot the ABI test pins.
  static constexpr modlet::HostDrawingDestinationOps kOps = {
      query, reference, reference, nullptr, nullptr, describe, nullptr, draw};
};

// The window buffer is width*height*4 bytes with a width*4 stride. The header's negative height
// makes the DIB top-down, so its row order matches the window buffer.
SpriteStage::SpriteStage(int width, int height)
    : width_(width), height_(height), window_(newWindowHandle()),
      windowPixels_(std::size_t(width) * height * 4) {
  gdi::registerWindowSurface(window_, {windowPixels_.data(), width, height, std::ptrdiff_t(width) * 4});
  windowDc_ = gdi::getDC(window_);
  offscreenHeader_ = {40, width, -height, 1, 32, gdi::kBiRgb, 0, 0, 0, 0, 0};
  offscreenBitmap_ = gdi::createDIBSection(0, &offscreenHeader_, gdi::kDibRgbColors, &offscreenBits_, nullptr, 0);
  offscreenDc_ = gdi::createCompatibleDC(0);
  // The previous bitmap is kept so the destructor can select it back before deleting the DC and
  // the DIB.
  previousBitmap_ = gdi::selectObject(offscreenDc_, offscreenBitmap_);
  for (std::uintptr_t kind = 1; kind <= 3; ++kind) contexts_[kind - 1] = {{&ContextOps::kOps}, this, kind};
}

SpriteStage::~SpriteStage() {
  // The DIB is deselected before the DC and the bitmap are deleted, and the window DC is released
  // before its surface is unregistered.
  gdi::selectObject(offscreenDc_, previousBitmap_);
  gdi::deleteDC(offscreenDc_);
  gdi::deleteObject(offscreenBitmap_);
  gdi::releaseDC(window_, windowDc_);
  gdi::unregisterWindowSurface(window_);
}

modlet::HostDrawingDestination* SpriteStage::context(std::uintptr_t kind) {
  // Kinds 1 to 3 map to indices 0 to 2; any other kind yields null.
  return kind >= 1 && kind <= 3 ? &contexts_[kind - 1].face : nullptr;
}

void SpriteStage::setWindowOrigin(int x, int y) {
  // Only drawImage's window kind subtracts this origin; offscreen drawing ignores it.
  gdi::setWindowOrgEx(windowDc_, x, y, nullptr);
}

void SpriteStage::fillOffscreen(gdi::ColorRef colour) {
  const gdi::Rect all{0, 0, width_, height_};
  gdi::fillBitmapRect(offscreenBitmap_, all, colour);
}

void SpriteStage::copyOffscreenToWindow() {
  // A straight copy works because both buffers are top-down with width*4 rows. Nothing is copied
  // when the DIB section gave no bits.
  if (offscreenBits_) std::memcpy(windowPixels_.data(), offscreenBits_, windowPixels_.size());
}

void SpriteStage::drawImage(const Context& context, const modlet::HostRect& source, modlet::HostImage* image,
                            const modlet::HostRect& destination, std::int32_t ink, const std::uint32_t* colours) {
  const auto description = imageDescription(image);
  if (!description) return;
  const SourcePixels from = pixelsOf(*description);
  if (!from.top) return;
  std::uint8_t* target = context.kind == modlet::kDrawWindowDc ? windowPixels_.data()
                                                                : static_cast<std::uint8_t*>(offscreenBits_);
  gdi::Point origin{};
  if (context.kind == modlet::kDrawWindowDc) gdi::getWindowOrgEx(windowDc_, &origin);
  // Transparency needs both this ink and a colour array; colours[1] is the background to skip.
  const bool transparent = ink == kInkBackgroundTransparent && colours;
  const std::uint32_t background = transparent ? resolved(colours[1]) : 0;
  const int sw = source.right - source.left, sh = source.bottom - source.top;
  const int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // Nearest pixel, as a stretch copy does.
  for (int y = 0; y < dh; ++y) {
    const int ty = destination.top + y - origin.y;
    // The source row comes from integer scaling, widened to 64 bits so the product cannot
    // overflow. Example: sh 10 and dh 20 map target rows 0 and 1 to source row 0, and row 19 to
    // 19*10/20 = 9.
    const int sy = source.top + int(std::int64_t(y) * sh / dh);
    // Rows outside the stage or the picture are clipped one at a time; the rest of the draw still
    // happens.
    if (ty < 0 || ty >= height_ || sy < 0 || sy >= from.height) continue;
    const std::uint8_t* row = from.top + from.rowStep * sy;
    for (int x = 0; x < dw; ++x) {
      const int tx = destination.left + x - origin.x;
      const int sx = source.left + int(std::int64_t(x) * sw / dw);
      if (tx < 0 || tx >= width_ || sx < 0 || sx >= from.width) continue;
      std::uint32_t pixel;
      std::memcpy(&pixel, row + std::ptrdiff_t(sx) * 4, 4);
      // The alpha byte is ignored when matching the background, but kept pixels are copied with
      // all four bytes.
      if (transparent && (pixel & 0xFFFFFF) == background) continue;
      std::memcpy(target + (std::ptrdiff_t(ty) * width_ + tx) * 4, &pixel, 4);
    }
  }
}

}  // namespace host
