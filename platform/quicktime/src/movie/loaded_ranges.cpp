/*
 * Keeps chosen byte ranges of a file in memory and answers a read from them when one kept range
 * holds all of it, passing every other read to the wrapped file. rangesOf turns samples into
 * sorted, merged ranges. load reads each range through read, so bytes already kept are reused, and
 * inserts it by offset, dropping older ranges it fully covers. loadedBytes totals what is kept.
 */
#include "loaded_ranges.h"

#include <algorithm>
#include <cstring>

namespace qt {

std::vector<ByteRange> rangesOf(const std::vector<const Sample*>& samples) {
  std::vector<ByteRange> ranges;
  for (const Sample* sample : samples)
    if (sample->size > 0) ranges.push_back({sample->offset, sample->size});
  std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
  std::vector<ByteRange> joined;
  for (const ByteRange& range : ranges) {
    // Touching counts as joining: {0,10} then {10,5} gives {0,15}, while {0,10} then {4,3} stays
    // {0,10} because the max keeps the farther end.
    if (!joined.empty() && range.offset <= joined.back().offset + joined.back().size) {
      joined.back().size = std::max(joined.back().size, range.offset + range.size - joined.back().offset);
      continue;
    }
    joined.push_back(range);
  }
  return joined;
}

bool LoadedRanges::read(uint64_t offset, void* into, size_t length) const {
  // The last kept range that starts at or before `offset`: does it hold the whole read?
  auto after = std::upper_bound(loaded_.begin(), loaded_.end(), offset,
                                [](uint64_t at, const Loaded& range) { return at < range.offset; });
  if (after != loaded_.begin()) {
    const Loaded& range = *std::prev(after);
    const uint64_t within = offset - range.offset;
    // Checking within first keeps the subtraction from wrapping. A read that runs past this
    // range's end goes wholly to the file, even when a later range holds the rest.
    if (within <= range.bytes.size() && length <= range.bytes.size() - within) {
      if (length > 0) std::memcpy(into, range.bytes.data() + within, length);
      return true;
    }
  }
  return file_->read(offset, into, length);
}

bool LoadedRanges::load(const std::vector<ByteRange>& ranges) {
  std::vector<Loaded> added;
  for (const ByteRange& range : ranges) {
    Loaded kept{range.offset, std::vector<uint8_t>(size_t(range.size))};
    // Reading through read lets bytes already kept fill the new range. A failure returns before
    // loaded_ is touched, so a failed load keeps nothing new.
    if (!read(range.offset, kept.bytes.data(), kept.bytes.size())) return false;
    added.push_back(std::move(kept));
  }
  // Ranges kept before that the new ones cover go; the rest stay as they are.
  for (Loaded& range : added) {
    // Only kept ranges lying entirely inside the new one are removed; ones that overlap it in part
    // stay.
    std::erase_if(loaded_, [&](const Loaded& old) {
      return old.offset >= range.offset && old.offset + old.bytes.size() <= range.offset + range.bytes.size();
    });
    auto at = std::upper_bound(loaded_.begin(), loaded_.end(), range.offset,
                               [](uint64_t offset, const Loaded& old) { return offset < old.offset; });
    loaded_.insert(at, std::move(range));
  }
  return true;
}

uint64_t LoadedRanges::loadedBytes() const {
  uint64_t total = 0;
  for (const Loaded& range : loaded_) total += range.bytes.size();
  return total;
}

}  // namespace qt
