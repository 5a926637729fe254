/*
 * Walks the edits once, adding each edit's duration to a running movie-time position. Each edit of
 * positive length becomes a span, and spans are pushed in order, so later lookups can bisect by
 * span end.
 */
#include "edit_spans.h"

#include <algorithm>

#include "quicktime/time_math.h"

namespace qt {

EditMap editMapOf(const std::vector<EditEntry>& edits, TimeScale movieScale, TimeScale mediaScale) {
  EditMap map;
  map.spans.reserve(
      size_t(std::count_if(edits.begin(), edits.end(), [](auto& e) { return e.duration > 0; })));
  bool shown = false;
  TimeValue position = 0;
  for (const EditEntry& edit : edits) {
    const TimeValue end = addTimes(position, edit.duration);
    // The offset is taken from the first edit that shows media, even one of zero length, which
    // gets no span.
    if (edit.mediaTime >= 0 && !shown) {
      map.offset = position;
      shown = true;
    }
    if (edit.duration > 0) {
      EditSpan span{position, end};
      if (edit.mediaTime >= 0) {
        span.mediaStart = edit.mediaTime;
        // The edit's movie-time duration is converted to the media scale: 1200 at movie scale 600
        // and media scale 44100 gives 88200.
        span.mediaEnd = addTimes(edit.mediaTime, rescaleTime(edit.duration, mediaScale, movieScale));
      }
      map.spans.push_back(span);
    }
    position = end;
  }
  map.end = position;
  if (!shown) map.offset = position;
  return map;
}

size_t EditMap::firstEndingAfter(TimeValue movieTime) const {
  // Bisection is valid because spans are in time order, so their ends never decrease.
  return size_t(std::partition_point(spans.begin(), spans.end(),
                                     [&](const EditSpan& span) { return span.end <= movieTime; }) -
                spans.begin());
}

const EditSpan* EditMap::at(TimeValue movieTime) const {
  const size_t index = firstEndingAfter(movieTime);
  // The holds check rejects a time before the found span's start, such as a negative time.
  return index < spans.size() && spans[index].holds(movieTime) ? &spans[index] : nullptr;
}

}  // namespace qt
