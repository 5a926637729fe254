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

CuePointInfo copyCuePointInfo(const CuePoint& entry) {
  CuePointInfo info{};
  info.time = entry.time;
  std::memcpy(info.name, entry.name.data(), std::min<size_t>(entry.name.size(), sizeof(info.name) - 1));
  return info;
}

}  // namespace cinebox
