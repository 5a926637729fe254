#include <algorithm>
#include <numeric>

#include "quicktime/movie.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

// One stretch of the track that shows media: [start, start + duration) in movie time shows media
// from `mediaStart` on.
struct Segment {
  TimeValue start, duration, mediaStart;
};

std::vector<Segment> segmentsOf(const Track& track) {
  std::vector<Segment> segments;
  TimeValue position = 0;
  for (const EditEntry& edit : track.effectiveEdits()) {
    if (edit.mediaTime >= 0 && edit.duration > 0)
      segments.push_back({position, edit.duration, edit.mediaTime});
    position = addTimes(position, edit.duration);
  }
  return segments;
}

}  // namespace

Track::Track(Movie& movie, TrackDescription& description, int index)
    : movie_(movie), description_(description), index_(index), media_(movie, description) {}

std::vector<EditEntry> Track::effectiveEdits() const {
  if (!description_.edits.empty()) return description_.edits;
  TimeValue length = rescaleTime(description_.mediaDuration, movie_.timeScale(), description_.mediaTimeScale);
  return {EditEntry{length, 0, kFixed1}};
}

TimeValue Track::offset() const {
  TimeValue offset = 0;
  for (const EditEntry& edit : effectiveEdits()) {
    if (edit.mediaTime >= 0) break;
    offset = addTimes(offset, edit.duration);
  }
  return offset;
}

TimeValue Track::duration() const {
  auto edits = effectiveEdits();
  TimeValue total =
      std::accumulate(edits.begin(), edits.end(), TimeValue(0),
                      [](TimeValue sum, const EditEntry& edit) { return addTimes(sum, edit.duration); });
  return total - offset();
}

void Track::setEnabled(bool on) {
  if (enabled() == on) return;
  description_.headerFlags = on ? (description_.headerFlags | 1) : (description_.headerFlags & ~1u);
  movie_.trackEnabledChanged(*this);
}

Track* Track::chapterTrack(int index) const {
  if (index < 1 || size_t(index) > description_.chapterTrackIds.size()) return nullptr;
  uint32_t id = description_.chapterTrackIds[index - 1];
  for (int n = 1; n <= movie_.trackCount(); ++n)
    if (movie_.track(n)->id() == id) return movie_.track(n);
  return nullptr;
}

Rect Track::naturalBox() const {
  Rect box{0, 0, int16_t(description_.height >> 16), int16_t(description_.width >> 16)};
  return emptyRect(&box) ? Rect{} : transformRect(description_.matrix, box);
}

TimeValue Track::trackTimeToMediaTime(TimeValue movieTime) const {
  for (const Segment& segment : segmentsOf(*this))
    if (movieTime >= segment.start && movieTime < addTimes(segment.start, segment.duration))
      return addTimes(segment.mediaStart, rescaleTime(movieTime - segment.start, description_.mediaTimeScale,
                                                      movie_.timeScale()));
  return -1;
}

TimeValue Track::nextInterestingTime(int flags, TimeValue movieTime, Fixed rate, TimeValue* duration) const {
  const auto& samples = description_.samples;
  bool forward = rate >= 0, edgeOK = flags & kNextTimeEdgeOK, syncOnly = flags & kNextTimeSyncSample;
  auto segments = segmentsOf(*this);
  if (!forward) std::reverse(segments.begin(), segments.end());
  auto wanted = [&](TimeValue candidate) {
    if (candidate == movieTime) return edgeOK;
    return forward ? candidate > movieTime : candidate < movieTime;
  };
  for (const Segment& segment : segments) {
    TimeValue mediaEnd = addTimes(
        segment.mediaStart, rescaleTime(segment.duration, description_.mediaTimeScale, movie_.timeScale()));
    // Samples that start inside the segment, plus the one already running at its start.
    auto first = std::upper_bound(samples.begin(), samples.end(), segment.mediaStart,
                                  [](TimeValue t, const Sample& s) { return t < s.decodeTime; });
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
        const TimeValue shownUntil = addTimes(it->decodeTime + it->duration, -segment.mediaStart);
        TimeValue end = std::min<TimeValue>(
            addTimes(segment.start, segment.duration),
            addTimes(segment.start,
                     rescaleTime(shownUntil, movie_.timeScale(), description_.mediaTimeScale)));
        *duration = end - start;
      }
      return start;
    };
    // Mapped start times rise with the index, so the first wanted one is found by bisection.
    if (forward) {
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
  if (duration) *duration = 0;
  return -1;
}

}  // namespace qt
