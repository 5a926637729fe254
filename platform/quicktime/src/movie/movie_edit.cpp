// Cut, copy and paste work on the tracks' edit lists; the media samples never move.
#include <algorithm>

#include "quicktime/movie.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

struct Rescale {
  uint32_t movieScale, mediaScale;
};

// Splits the edit that spans movie time `at` so that an edit boundary falls there.
void splitAt(std::vector<EditEntry>& edits, TimeValue at, Rescale scales) {
  TimeValue position = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    EditEntry& edit = edits[i];
    if (at > position && at < addTimes(position, edit.duration)) {
      EditEntry tail = edit;
      TimeValue head = at - position;
      tail.duration = edit.duration - head;
      if (tail.mediaTime >= 0)
        tail.mediaTime = addTimes(tail.mediaTime, rescaleTime(head, scales.mediaScale, scales.movieScale));
      edit.duration = head;
      edits.insert(edits.begin() + long(i) + 1, tail);
      return;
    }
    position = addTimes(position, edit.duration);
  }
}

// The edits inside [from, to) (`keepInside`) or outside it.
std::vector<EditEntry> select(const std::vector<EditEntry>& edits, TimeValue from, TimeValue to,
                              bool keepInside) {
  std::vector<EditEntry> out;
  TimeValue position = 0;
  for (const EditEntry& edit : edits) {
    bool inside = position >= from && addTimes(position, edit.duration) <= to;
    if (inside == keepInside) out.push_back(edit);
    position = addTimes(position, edit.duration);
  }
  return out;
}

std::vector<EditEntry> splitEdits(const Track& track, TimeValue from, TimeValue to) {
  auto edits = track.effectiveEdits();
  Rescale scales{uint32_t(track.movie().timeScale()), track.description().mediaTimeScale};
  splitAt(edits, from, scales);
  splitAt(edits, to, scales);
  return edits;
}

}  // namespace

std::unique_ptr<Movie> Movie::copySelection() const {
  MovieDescription part = description_;
  part.moovOffset = part.moovSize = 0;
  TimeValue from = selStart_, to = selStart_ + selDuration_;
  for (size_t i = 0; i < tracks_.size(); ++i)
    part.tracks[i].edits = select(splitEdits(*tracks_[i], from, to), from, to, true);
  setMoviesError(kNoErr);
  return std::make_unique<Movie>(std::move(part));
}

std::unique_ptr<Movie> Movie::cutSelection() {
  auto removed = copySelection();
  TimeValue from = selStart_, to = selStart_ + selDuration_;
  for (size_t i = 0; i < tracks_.size(); ++i)
    description_.tracks[i].edits = select(splitEdits(*tracks_[i], from, to), from, to, false);
  selDuration_ = 0;
  rebuildTracks();
  return removed;
}

void Movie::adoptTracksOf(const Movie& source) {
  const MovieDescription& from = source.description_;
  description_.tracks.clear();
  for (const auto& track : source.tracks_) {
    TrackDescription copy = track->description();
    copy.edits = track->effectiveEdits();
    for (EditEntry& edit : copy.edits)
      edit.duration = rescaleTime(edit.duration, description_.timeScale, from.timeScale);
    copy.duration = rescaleTime(copy.duration, description_.timeScale, from.timeScale);
    description_.tracks.push_back(std::move(copy));
  }
  // The samples stay where the source's are.
  description_.path = from.path;
  description_.file = from.file;
  description_.folder = from.folder;
  description_.fromAtoms = from.fromAtoms;
  description_.dataEnd = from.dataEnd;
  description_.packetData = from.packetData;
  description_.packetCopies = from.packetCopies;
  description_.packetIndex = from.packetIndex;
  description_.downloadedCopy = from.downloadedCopy;
  sources_.clear();
  rebuildTracks();
}

MovieError Movie::pasteMovie(const Movie& source) {
  if (tracks_.empty() && !source.tracks_.empty()) {
    adoptTracksOf(source);
    setMoviesError(kNoErr);
    return kNoErr;
  }
  // Only media that this movie already holds can be pasted: the edits name its samples.
  if (source.description_.path != description_.path || source.tracks_.size() != tracks_.size()) {
    setMoviesError(kInvalidMovie);
    return kInvalidMovie;
  }
  TimeValue at = selStart_;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    auto edits = splitEdits(*tracks_[i], at, at);
    TimeValue position = 0;
    size_t index = 0;
    while (index < edits.size() && position < at) position = addTimes(position, edits[index++].duration);
    auto inserted = source.tracks_[i]->effectiveEdits();
    edits.insert(edits.begin() + long(index), inserted.begin(), inserted.end());
    description_.tracks[i].edits = std::move(edits);
  }
  rebuildTracks();
  setMoviesError(kNoErr);
  return kNoErr;
}

}  // namespace qt
