// Cut, copy and paste work on the tracks' edit lists; the media samples never move. Media pasted
// from another movie joins as new tracks reading the other movie's file.
#include <algorithm>

#include "data_file.h"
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

// Edits of no length are dropped. A track left without edits keeps one empty edit of no length:
// a track with no edit list at all plays its whole media.
std::vector<EditEntry> tidied(std::vector<EditEntry> edits) {
  std::erase_if(edits, [](const EditEntry& edit) { return edit.duration == 0; });
  if (edits.empty()) edits.push_back(EditEntry{0, -1, kFixed1});
  return edits;
}

// `track`'s edits with `inserted` put in at movie time `at`.
std::vector<EditEntry> insertedAt(const Track& track, TimeValue at, const std::vector<EditEntry>& inserted) {
  auto edits = splitEdits(track, at, at);
  TimeValue position = 0;
  size_t index = 0;
  while (index < edits.size() && position < at) position = addTimes(position, edits[index++].duration);
  edits.insert(edits.begin() + long(index), inserted.begin(), inserted.end());
  return tidied(std::move(edits));
}

// `track`'s description for a movie of time scale `scale`: its edits in that scale.
TrackDescription rescaledCopy(const Track& track, uint32_t scale) {
  TrackDescription copy = track.description();
  const uint32_t from = uint32_t(track.movie().timeScale());
  copy.edits = track.effectiveEdits();
  for (EditEntry& edit : copy.edits) edit.duration = rescaleTime(edit.duration, scale, from);
  copy.duration = rescaleTime(copy.duration, scale, from);
  return copy;
}

// Both movies name the same samples track for track: the source was copied from this movie.
bool sameMedia(const MovieDescription& a, const MovieDescription& b) {
  if (a.path != b.path || a.tracks.size() != b.tracks.size()) return false;
  for (size_t i = 0; i < a.tracks.size(); ++i)
    if (a.tracks[i].id != b.tracks[i].id || a.tracks[i].sampleFile != b.tracks[i].sampleFile ||
        a.tracks[i].dataFile != b.tracks[i].dataFile)
      return false;
  return true;
}

// The file holding the samples of `track` of `movie`, opened (or already open); null when it cannot
// be reached.
std::shared_ptr<const ByteSource> sampleFileOf(const MovieDescription& movie, const TrackDescription& track) {
  if (track.sampleFile) return track.sampleFile;
  if (!track.dataFile.empty()) return movie.folder ? movie.folder->openDataFile(track.dataFile) : nullptr;
  if (movie.file) return movie.file;
  return movie.path.empty() ? nullptr : openFileSource(movie.path);
}

}  // namespace

std::unique_ptr<Movie> Movie::copySelection() const {
  MovieDescription part = description_;
  part.moovOffset = part.moovSize = 0;
  TimeValue from = selStart_, to = selStart_ + selDuration_;
  for (size_t i = 0; i < tracks_.size(); ++i)
    part.tracks[i].edits = tidied(select(splitEdits(*tracks_[i], from, to), from, to, true));
  setMoviesError(kNoErr);
  return std::make_unique<Movie>(std::move(part));
}

std::unique_ptr<Movie> Movie::cutSelection() {
  auto removed = copySelection();
  TimeValue from = selStart_, to = selStart_ + selDuration_;
  for (size_t i = 0; i < tracks_.size(); ++i)
    description_.tracks[i].edits = tidied(select(splitEdits(*tracks_[i], from, to), from, to, false));
  selDuration_ = 0;
  rebuildTracks();
  return removed;
}

void Movie::adoptTracksOf(const Movie& source) {
  const MovieDescription& from = source.description_;
  description_.tracks.clear();
  for (const auto& track : source.tracks_)
    description_.tracks.push_back(rescaledCopy(*track, description_.timeScale));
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

MovieError Movie::pasteOtherMedia(const Movie& source) {
  const MovieDescription& from = source.description_;
  // Only samples that lie whole in a movie file can join this movie's file when it is saved.
  if (!from.fromAtoms || !description_.fromAtoms) return kInvalidMovie;
  const bool ownFile = from.path == description_.path && !from.path.empty();
  std::vector<TrackDescription> added;
  uint32_t nextId = 1;
  for (const TrackDescription& track : description_.tracks) nextId = std::max(nextId, track.id + 1);
  const TimeValue at = selStart_;
  // After the piece the pasted tracks show nothing (not their last picture) while the movie goes on.
  const TimeValue after = std::max<TimeValue>(duration() - at, 0);
  for (const auto& track : source.tracks_) {
    TrackDescription copy = rescaledCopy(*track, description_.timeScale);
    if (!ownFile || copy.sampleFile || !copy.dataFile.empty()) {
      copy.sampleFile = sampleFileOf(from, track->description());
      if (!copy.sampleFile) return kDataNotOpenForRead;
      copy.dataFile.clear();
    }
    copy.edits.insert(copy.edits.begin(), EditEntry{at, -1, kFixed1});
    copy.edits.push_back(EditEntry{after, -1, kFixed1});
    copy.edits = tidied(std::move(copy.edits));
    copy.id = nextId++;
    copy.chapterTrackIds.clear();  // they name the source's tracks
    added.push_back(std::move(copy));
  }
  // This movie's own tracks make room: they show nothing while the pasted ones play.
  const TimeValue length = rescaleTime(source.duration(), description_.timeScale, from.timeScale);
  for (size_t i = 0; i < tracks_.size(); ++i)
    description_.tracks[i].edits = insertedAt(*tracks_[i], at, {EditEntry{length, -1, kFixed1}});
  for (TrackDescription& track : added) description_.tracks.push_back(std::move(track));
  rebuildTracks();
  return kNoErr;
}

MovieError Movie::pasteMovie(const Movie& source) {
  MovieError error = kNoErr;
  if (tracks_.empty() && !source.tracks_.empty()) {
    adoptTracksOf(source);
  } else if (sameMedia(source.description_, description_)) {
    for (size_t i = 0; i < tracks_.size(); ++i)
      description_.tracks[i].edits = insertedAt(*tracks_[i], selStart_, source.tracks_[i]->effectiveEdits());
    rebuildTracks();
  } else if (source.duration() > 0) {
    error = pasteOtherMedia(source);
  }
  setMoviesError(error);
  return error;
}

}  // namespace qt
