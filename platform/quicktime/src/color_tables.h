// Colour-table handles of the QuickDraw stand-in.
#pragma once

#include <vector>

#include "gdi/gdi.h"
#include "quicktime/quickdraw.h"

namespace qt {

// A table of `count` entries (at least 1) with a fresh seed; null when out of memory.
CTabHandle newColorTable(int count);
// A table holding a DIB's colours (16-bit components: each byte c becomes c * 257).
CTabHandle colorTableOf(const std::vector<gdi::RgbQuad>& colours);

}  // namespace qt
