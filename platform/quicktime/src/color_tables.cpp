/*
 * Hands out colour-table handles, each stamped with a seed from a process-wide atomic counter that
 * also restamps changed tables. DIB palettes are widened into them.
 */
#include "color_tables.h"

#include <atomic>
#include <cstddef>

#include "quicktime/memory.h"

namespace qt {

std::int32_t getCTSeed() {
  // Seeds below 1024 are reserved for the standard tables.
  static std::atomic<std::int32_t> next{1024};
  // Post-increment gives 1024 to the first caller and 1025 to the next, on any thread.
  return next++;
}

void ctabChanged(CTabHandle table) {
  if (table && *table) (*table)->ctSeed = getCTSeed();
}

CTabHandle newColorTable(int count) {
  if (count < 1) count = 1;
  // The size is the header up to ctTable plus one ColorSpec per entry. ctSize then stores count -
  // 1, so a table of 1 entry records 0.
  const long size = long(offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * std::size_t(count));
  auto table = reinterpret_cast<CTabHandle>(newHandle(size));
  if (!table) return nullptr;
  (*table)->ctSeed = getCTSeed();
  (*table)->ctSize = std::int16_t(count - 1);
  for (int i = 0; i < count; ++i) (*table)->ctTable[i].value = std::int16_t(i);
  return table;
}

CTabHandle colorTableOf(const std::vector<gdi::RgbQuad>& colours) {
  CTabHandle table = newColorTable(int(colours.size()));
  if (!table) return nullptr;
  for (std::size_t i = 0; i < colours.size(); ++i)
    (*table)->ctTable[i].rgb = {std::uint16_t(colours[i].red * 257), std::uint16_t(colours[i].green * 257),
                                std::uint16_t(colours[i].blue * 257)};
  return table;
}

}  // namespace qt
