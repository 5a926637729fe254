// A track's edit list as stretches of movie time, each with the media it plays: what pictures, the
// next interesting time and the sound follow. Built once for a track (a movie whose edits change
// builds its tracks again), one small record per edit, and searched by bisection, so a list of a
// million edits costs its records and no more.
#pragma once

#include <vector>

#include "quicktime/movie.h"

namespace qt {

struct EditSpan {
  TimeValue start = 0, end = 0;  // movie time
  TimeValue mediaStart = -1;     // -1: an empty edit
  TimeValue mediaEnd = -1;       // where the media shown by the edit ends
  bool empty() const { return mediaStart < 0; }
  bool holds(TimeValue movieTime) const { return movieTime >= start && movieTime < end; }
};

struct EditMap {
  std::vector<EditSpan> spans;  // in order, empty ones too; edits of no length are left out
  TimeValue offset = 0;         // where the first edit that shows media begins (the end when none)
  TimeValue end = 0;            // where the last edit ends

  // The first span ending after `movieTime` (spans.size() when none): the one holding it, if any.
  size_t firstEndingAfter(TimeValue movieTime) const;
  // The span holding `movieTime`, or null.
  const EditSpan* at(TimeValue movieTime) const;
};

// The map of `edits` (a track's effective edits) between movie and media time scales.
EditMap editMapOf(const std::vector<EditEntry>& edits, TimeScale movieScale, TimeScale mediaScale);

}  // namespace qt
