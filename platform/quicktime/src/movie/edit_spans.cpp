#include "edit_spans.h"

#include "quicktime/time_math.h"

namespace qt {

std::vector<EditSpan> editSpansOf(const Track& track) {
  std::vector<EditSpan> spans;
  const TimeScale movieScale = track.movie().timeScale();
  const TimeScale mediaScale = track.media().timeScale();
  TimeValue position = 0;
  for (const EditEntry& edit : track.effectiveEdits()) {
    const TimeValue end = addTimes(position, edit.duration);
    if (edit.duration > 0) {
      EditSpan span{position, end};
      if (edit.mediaTime >= 0) {
        span.mediaStart = edit.mediaTime;
        span.mediaEnd = addTimes(edit.mediaTime, rescaleTime(edit.duration, mediaScale, movieScale));
      }
      spans.push_back(span);
    }
    position = end;
  }
  return spans;
}

}  // namespace qt
