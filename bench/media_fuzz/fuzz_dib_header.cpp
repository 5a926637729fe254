// A bitmap header and colour table from outside (a member's picture, a host's description): the
// GDI either refuses it or makes a DIB section it can copy from without reading past its pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The header block as a caller hands it: the bytes, then zeros up to a full header and table.
  std::vector<std::uint8_t> info(data, data + size);
  info.resize(std::max<std::size_t>(size, 124 + 256 * 4), 0);
  void* bits = nullptr;
  const gdi::Hbitmap source = gdi::createDIBSection(0, info.data(), gdi::kDibRgbColors, &bits, nullptr, 0);
  if (!source) return 0;
  const auto view = gdi::dibView(source);
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  std::vector<std::uint8_t> header(sizeof(gdi::BitmapInfoHeader));
  const gdi::BitmapInfoHeader target{40, 16, -16, 1, 32, 0, 0, 0, 0, 0, 0};
  std::memcpy(header.data(), &target, sizeof target);
  void* targetBits = nullptr;
  const gdi::Hbitmap destination = gdi::createDIBSection(dc, header.data(), gdi::kDibRgbColors, &targetBits, nullptr, 0);
  const gdi::Hgdiobj previous = gdi::selectObject(dc, destination);
  gdi::stretchDIBits(dc, -3, -3, 22, 22, 0, 0, view->width, view->height, bits, info.data(), gdi::kDibRgbColors,
                     gdi::kSrcCopy);
  gdi::selectObject(dc, previous);
  gdi::deleteObject(destination);
  gdi::deleteDC(dc);
  gdi::deleteObject(source);
  return 0;
}
