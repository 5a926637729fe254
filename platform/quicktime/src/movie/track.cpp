/*
 * Gives a track its movie-time view. The edit list, or a single full-length edit at rate 1 when
 * the track has none, is turned once into a shared EditMap. offset, duration and
 * trackTimeToMediaTime are read from that map. nextInterestingTime walks the edit spans in the
 * direction of play and bisects the decode-ordered samples of each span to find the nearest wanted
 * sample start in movie time, sync samples only if asked. Enabling flips bit 0 of the header flags
 * and tells the movie.
 */
#include <algorithm>

#include "edit_spans.h"
#include "quicktime/movie.h"
#include "quicktime/time_math.h"

namespace qt {

Track::Track(Movie& movie, TrackDescription& description, int index)
    : movie_(movie), description_(description), index_(index), media_(movie, description) {}

std::vector<EditEntry> Track::effectiveEdits() const {
  if (!description_.edits.empty()) return description_.edits;
  // The default edit shows the whole media from media time 0: its duration is converted from the
  // media's scale into the movie's.
  TimeValue length = rescaleTime(description_.mediaDuration, movie_.timeScale(), description_.mediaTimeScale);
  return {EditEntry{length, 0, kFixed1}};
}

const EditMap& Track::editMap() const {
  // Built on first use and kept from then on; later calls return the same map.
  if (!editMap_)
    editMap_ = std::make_shared<const EditMap>(
        editMapOf(effectiveEdits(), movie_.timeScale(), TimeScale(description_.mediaTimeScale)));
  return *editMap_;
}

TimeValue Track::offset() const {
  return editMap().offset;
}

TimeValue Track::duration() const {
  // The duration excludes the empty lead-in before the first edit.
  return editMap().end - editMap().offset;
}

void Track::setEnabled(bool on) {
  if (enabled() == on) return;
  // Bit 0 of headerFlags is the enabled flag.
  description_.headerFlags = on ? (description_.headerFlags | 1) : (description_.headerFlags & ~1u);
  movie_.trackEnabledChanged(*this);
}

Track* Track::chapterTrack(int index) const {
  // Indexes start at 1, so 0 or an index past the list gives null. The track is then found by
  // matching its id against each track of the movie.
  if (index < 1 || size_t(index) > description_.chapterTrackIds.size()) return nullptr;
  uint32_t id = description_.chapterTrackIds[index - 1];
  for (int n = 1; n <= movie_.trackCount(); ++n)
    if (movie_.track(n)->id() == id) return movie_.track(n);
  return nullptr;
}

Rect Track::naturalBox() const {
  // Width and height are 16.16 fixed point, so shifting by 16 keeps whole pixels.
  Rect box{0, 0, int16_t(description_.height >> 16), int16_t(description_.width >> 16)};
  return emptyRect(&box) ? Rect{} : transformRect(description_.matrix, box);
}

TimeValue Track::trackTimeToMediaTime(TimeValue movieTime) const {
  const EditSpan* span = editMap().at(movieTime);
  // Gives -1 for a movie time outside every span or inside an empty edit.
  if (!span || span->empty()) return -1;
  return addTimes(span->mediaStart,
                  rescaleTime(movieTime - span->start, description_.mediaTimeScale, movie_.timeScale()));
}

TimeValue Track::nextInterestingTime(int flags, TimeValue movieTime, Fixed rate, TimeValue* duration) const {
  const auto& samples = description_.samples;
  bool forward = rate >= 0, edgeOK = flags & kNextTimeEdgeOK, syncOnly = flags & kNextTimeSyncSample;
  const std::vector<EditSpan>& spans = editMap().spans;
  auto wanted = [&](TimeValue candidate) {
    if (candidate == movieTime) return edgeOK;
    return forward ? candidate > movieTime : candidate < movieTime;
  };
  // Edits that end by `movieTime` hold nothing after it, those that start past it nothing before it.
  const size_t from = editMap().firstEndingAfter(movieTime);
  // Forward play looks at the spans from `from` to the last one. Backward play looks at `from`
  // down to the first, capped at the span count when no span ends after movieTime.
  const size_t count = forward ? spans.size() - from : std::min(from + 1, spans.size());
  for (size_t n = 0; n < count; ++n) {
    const EditSpan& segment = spans[forward ? from + n : std::min(from, spans.size() - 1) - n];
    if (segment.empty()) continue;
    const TimeValue mediaEnd = segment.mediaEnd;
    // Samples that start inside the segment, plus the one already running at its start.
    auto first = std::upper_bound(samples.begin(), samples.end(), segment.mediaStart,
                                  [](TimeValue t, const Sample& s) { return t < s.decodeTime; });
    // Stepping back one sample takes in the sample already running when the segment starts.
    // movieTimeOf clamps its start to the segment's start.
    if (first != samples.begin()) --first;
    auto last = std::lower_bound(first, samples.end(), mediaEnd,
                                 [](const Sample& s, TimeValue t) { return s.decodeTime < t; });
    auto movieTimeOf = [&](const Sample& sample) {
      TimeValue media = std::max<TimeValue>(sample.decodeTime, segment.mediaStart);
      return addTimes(segment.start, rescaleTime(media - segment.mediaStart, movie_.timeScale(),
                                                 description_.mediaTimeScale));
    };
    auto report = [&](auto it) {
      TimeValue start = movieTimeOf(*it);
      if (duration) {
        // shownUntil is where the sample ends, measured from the segment's media start. The
        // reported duration also stops at the segment's end.
        const TimeValue shownUntil = addTimes(addTimes(it->decodeTime, it->duration), -segment.mediaStart);
        TimeValue end = std::min<TimeValue>(
            segment.end, addTimes(segment.start,
                                  rescaleTime(shownUntil, movie_.timeScale(), description_.mediaTimeScale)));
        *duration = end - start;
      }
      return start;
    };
    // Mapped start times rise with the index, so the first wanted one is found by bisection.
    if (forward) {
      // Bisection works because `wanted` is false for every start before the first wanted one and
      // true from then on, since mapped starts rise.
      auto it = std::partition_point(first, last, [&](const Sample& s) { return !wanted(movieTimeOf(s)); });
      for (; it != last; ++it)
        if (!syncOnly || it->sync) return report(it);
    } else {
      auto it = std::partition_point(first, last, [&](const Sample& s) { return wanted(movieTimeOf(s)); });
      while (it != first) {
        --it;
        if (!syncOnly || it->sync) return report(it);
      }
    }
  }
  // No sample found gives -1 and a duration of 0.
  if (duration) *duration = 0;
  return -1;
}

}  // namespace qt
