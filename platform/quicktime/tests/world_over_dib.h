// Test helper: a graphics world over a DIB section of one depth (bottom-up rows, a grey colour
// table for indexed depths) selected into its own memory DC.
#pragma once

#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "quicktime/quickdraw.h"

namespace qt::testing {

struct WorldOverDib {
  gdi::Hdc dc = gdi::createCompatibleDC(0);
  gdi::Hbitmap bitmap = 0;
  gdi::Hgdiobj previous = 0;
  void* bits = nullptr;
  qt::GWorldPtr world = nullptr;

  WorldOverDib(int width, int height, int depth) {
    struct {
      gdi::BitmapInfoHeader header;
      gdi::RgbQuad colours[256];
    } info{};
    info.header = {40, width, height, 1, std::uint16_t(depth), 0, 0, 2800, 2800, 0, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    bitmap = gdi::createDIBSection(dc, &info, gdi::kDibRgbColors, &bits, nullptr, 0);
    previous = gdi::selectObject(dc, bitmap);
    EXPECT_EQ(qt::kNoErr,
              qt::newGWorldFromHBITMAP(&world, nullptr, nullptr, 0, reinterpret_cast<void*>(bitmap),
                                       reinterpret_cast<void*>(dc)));
  }
  ~WorldOverDib() {
    qt::disposeGWorld(world);
    gdi::selectObject(dc, previous);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(dc);
  }
};

}  // namespace qt::testing
