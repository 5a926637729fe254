// Cue points: named moments in milliseconds from the start of the movie, in ascending order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cinebox {

struct CuePoint {
  int32_t time = 0;
  std::string name;
  bool named = false;  // entries left over when fewer samples were read have no name
};

// The 36-byte record handed to the host for one cue point.
struct CuePointInfo {
  int32_t time;
  char name[32];
};
static_assert(sizeof(CuePointInfo) == 36);

class CuePointList {
 public:
  CuePointList() = default;
  explicit CuePointList(std::vector<CuePoint> entries) : entries_(std::move(entries)) {}
  uint32_t count() const { return uint32_t(entries_.size()); }
  const CuePoint& at(uint32_t index) const { return entries_[index]; }

  uint32_t countBefore(uint32_t timeMs) const;
  int isBefore(uint32_t timeMs, uint32_t index) const { return index < countBefore(timeMs) ? 1 : 0; }
  uint32_t countNamedBefore(uint32_t timeMs, const std::string& name) const;
  // Entries before `time` of a movie whose time scale is `scale`, compared exactly (a cue at
  // 1000 ms is reached at 60/60 s, not a truncated tick later); `including` counts those at it too.
  uint32_t countBeforeTime(int64_t time, int32_t scale, bool including) const;
  static bool reached(const CuePoint& entry, int64_t time, int32_t scale);

 private:
  std::vector<CuePoint> entries_;
};

CuePointInfo copyCuePointInfo(const CuePoint& entry);

}  // namespace cinebox
