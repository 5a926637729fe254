// A track's edit list as stretches of movie time, each with the media it plays: what the sound
// follows to place every media sample at the movie time its edit gives.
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

// The track's edits in order, empty ones too; edits of no length are left out.
std::vector<EditSpan> editSpansOf(const Track& track);

}  // namespace qt
