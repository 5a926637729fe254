// The main screen device: the screen's depth and a 256-entry colour table that palette changes
// are copied into.
#include "color_tables.h"
#include "quicktime/memory.h"

namespace qt {

namespace {

constexpr int kMainDeviceColours = 256;

GDHandle makeMainDevice() {
  const gdi::Hdc screen = gdi::getDC(0);
  const int depth = gdi::getDeviceCaps(screen, gdi::kBitsPixel);
  std::vector<gdi::PaletteEntry> entries(kMainDeviceColours);
  const std::uint32_t read = gdi::getSystemPaletteEntries(screen, 0, kMainDeviceColours, entries.data());
  gdi::releaseDC(0, screen);

  std::vector<gdi::RgbQuad> colours(kMainDeviceColours);
  for (int i = 0; i < kMainDeviceColours; ++i) {
    // Without a palette device: a grey ramp stands for the colours of a true-colour screen.
    colours[i] = std::uint32_t(i) < read ? gdi::RgbQuad{entries[i].blue, entries[i].green, entries[i].red, 0}
                                         : gdi::RgbQuad{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
  }
  auto pixMap = reinterpret_cast<PixMapHandle>(newHandle(sizeof(PixMap)));
  auto device = reinterpret_cast<GDHandle>(newHandle(sizeof(GDevice)));
  const Rect bounds{0, 0, 768, 1024};
  **pixMap = {nullptr, 0, bounds, std::int16_t(depth), 0, colorTableOf(colours)};
  **device = {pixMap, bounds};
  return device;
}

}  // namespace

GDHandle getMainDevice() {
  static GDHandle device = makeMainDevice();
  return device;
}

}  // namespace qt
