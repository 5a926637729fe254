/*
 * Answers queries over an ascending list of cue points: how many lie before a millisecond time or
 * a movie time, and how many of those carry a given name. It also copies one entry into the host's
 * fixed-size record.
 */
#include "player/cue_points.h"

#include <algorithm>
#include <cstring>

namespace cinebox {

uint32_t CuePointList::countBefore(uint32_t timeMs) const {
  uint32_t count = 0;
  while (count < entries_.size() && uint32_t(entries_[count].time) < timeMs) ++count;
  return count;
}

uint32_t CuePointList::countNamedBefore(uint32_t timeMs, const std::string& name) const {
  uint32_t before = countBefore(timeMs);
  return uint32_t(std::count_if(entries_.begin(), entries_.begin() + before,
                                [&](const CuePoint& entry) { return entry.named && entry.name == name; }));
}

bool CuePointList::reached(const CuePoint& entry, int64_t time, int32_t scale) {
  // Both sides are scaled to a common unit in 128 bits so the product cannot overflow. With scale
  // 600, a cue at 1000 ms is reached at tick 600, since 1000 * 600 <= 600 * 1000.
  return __int128(entry.time) * scale <= __int128(time) * 1000;
}

uint32_t CuePointList::countBeforeTime(int64_t time, int32_t scale, bool including) const {
  uint32_t count = 0;
  const auto before = [&](const CuePoint& entry) {
    return including ? reached(entry, time, scale) : __int128(entry.time) * scale < __int128(time) * 1000;
  };
  while (count < entries_.size() && before(entries_[count])) ++count;
  return count;
}

CuePointInfo copyCuePointInfo(const CuePoint& entry) {
  CuePointInfo info{};
  info.time = entry.time;
  // At most 31 bytes are copied, so the zeroed record always stays terminated.
  std::memcpy(info.name, entry.name.data(), std::min<size_t>(entry.name.size(), sizeof(info.name) - 1));
  return info;
}

}  // namespace cinebox
