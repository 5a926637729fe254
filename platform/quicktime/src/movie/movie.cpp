/*
 * Opens movie files and owns their tracks, time base, sounds and frame decoders. It also draws the
 * current picture of the enabled picture tracks into a target. A description parsed from the file,
 * or from avformat when no handler fits, becomes one Track per described track. task advances the
 * time base, loops, keeps sound in step and redraws when the time has moved. Tracks get their
 * bytes through dataSourceFor, which caches one source per key in sources_ and can wrap it in
 * LoadedRanges to hold samples in memory.
 */
#include "quicktime/movie.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "avformat_movie.h"
#include "data_file.h"
#include "loaded_ranges.h"
#include "movie_sound.h"
#include "packet_index.h"
#include "packet_placer.h"
#include "quicktime/frame_decoder.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

// thread_local, so each thread sees only the errors of its own calls.
thread_local MovieError lastError = kNoErr;

// Each key starts with a different leading byte, so a key built from a reference's text or a
// pointer value never equals a key of another kind.
const char kOwnFileKey[] = "\x04file";
const char kPacketSourceKey[] = "\x01packets";
const char kCopiesSourceKey[] = "\x03copies";
const char kReferenceKey[] = "\x02";  // before a data reference's text
const char kPastedKey[] = "\x05";     // before the address of another movie's file

// Reads a file the movie layer opened itself and shares with the movies made from it.
class SharedSource : public ByteSource {
 public:
  // Shares ownership of the opened file, so the file stays open while any source made from it
  // lives.
  explicit SharedSource(std::shared_ptr<const ByteSource> file) : file_(std::move(file)) {}
  uint64_t size() const override { return file_->size(); }
  bool read(uint64_t offset, void* into, size_t length) const override {
    return file_->read(offset, into, length);
  }

 private:
  std::shared_ptr<const ByteSource> file_;
};

// A track's rectangle in the movie's natural box, moved and scaled as the box is onto `box`. The
// track that fills the natural box fills `box`.
Rect placedIn(const Rect& track, const Rect& natural, const Rect& box) {
  const int64_t naturalWidth = rectWidth(natural), naturalHeight = rectHeight(natural);
  // An empty track, or a natural box with no area, maps to the whole box.
  if (emptyRect(&track) || naturalWidth <= 0 || naturalHeight <= 0) return box;
  const auto h = [&](int v) {
    // Example: natural box 320 wide from left 0, box 160 wide from left 20. A track edge at 160
    // lands at 20 + 160*160/320 = 100.
    return int16_t(box.left + (v - natural.left) * rectWidth(box) / naturalWidth);
  };
  const auto v = [&](int t) {
    return int16_t(box.top + (t - natural.top) * rectHeight(box) / naturalHeight);
  };
  return Rect{v(track.top), h(track.left), v(track.bottom), h(track.right)};
}

// The media time a picture track shows at movie time `now`, or -1. A track that has ended goes on
// showing its last picture while the movie goes on (its sound may run longer), and so does an edit
// that runs past the last sample.
TimeValue pictureTime(const Track& track, TimeValue now) {
  TimeValue shown = track.trackTimeToMediaTime(now);
  const TimeValue end = addTimes(track.offset(), track.duration());
  // Past the end, the track's time end - 1 is shown instead of nothing, as long as the track has
  // some length.
  if (shown < 0 && now >= end && end > track.offset()) shown = track.trackTimeToMediaTime(end - 1);
  const TimeValue last = track.media().lastShownTime();
  // A time after the last shown sample with no sample under it falls back to that last sample.
  return shown > last && last >= 0 && track.media().sampleAt(shown) < 0 ? last : shown;
}

// Says once a process, in one line, that a track of the movie file at `path` is left out, and why.
void reportTrackLeftOut(const std::string& path, const MovieDescription::LeftOut& track) {
  static std::mutex lock;
  // The set, guarded by the mutex, remembers each pair of path and track number, so every pair is
  // reported once across threads.
  static std::set<std::pair<std::string, int>> reported;
  const std::lock_guard<std::mutex> hold(lock);
  if (reported.emplace(path, track.number).second)
    std::fprintf(stderr, "qtml: %s: track %d: %s; it is left out\n", path.c_str(), track.number,
                 track.why.c_str());
}

}  // namespace

const std::vector<uint8_t>* UserData::find(OSType type, int index) const {
  for (auto& [itemType, bytes] : items_)
    if (itemType == type && --index == 0) return &bytes;
  return nullptr;
}

MovieError moviesError() {
  return lastError;
}
void setMoviesError(MovieError error) {
  lastError = error;
}
void clearMoviesError() {
  lastError = kNoErr;
}

std::unique_ptr<Movie> Movie::openFile(const std::string& path, DataReferences references) {
  std::shared_ptr<const ByteSource> source = openFileSource(path);
  if (!source) {
    setMoviesError(kFileNotFound);
    return nullptr;
  }
  MovieError error = kNoErr;
  auto description = readMovieAtoms(*source, error);
  // avformat is tried only when the atom reader reports kCantFindHandler; any other error ends the
  // open.
  if (!description && error == kCantFindHandler) description = describeWithAvformat(source, error);
  if (!description) {
    // A failure that left error at kNoErr is still reported, as kInvalidMovie.
    setMoviesError(error ? error : kInvalidMovie);
    return nullptr;
  }
  for (const auto& track : description->tracksLeftOut) reportTrackLeftOut(path, track);
  description->path = path;
  description->file = std::move(source);
  // fileSourceFor opens data references only through folder, so without this setting those tracks
  // get no source.
  if (references == DataReferences::BesideTheMovie) description->folder = MovieFolder::of(path);
  setMoviesError(kNoErr);
  return std::make_unique<Movie>(std::move(*description));
}

std::unique_ptr<Movie> Movie::newEmpty(TimeScale scale) {
  MovieDescription description;
  // A scale of 0 or less becomes 600.
  description.timeScale = uint32_t(scale > 0 ? scale : 600);
  setMoviesError(kNoErr);
  return std::make_unique<Movie>(std::move(description));
}

Movie::Movie(MovieDescription description)
    : description_(std::move(description)), timeBase_(TimeScale(description_.timeScale)) {
  rebuildTracks();
}

Movie::~Movie() = default;

void Movie::rebuildTracks() {
  // Sounds and decoders belong to the old Track objects, so they go too. Sounds are made again by
  // the next updateSound that plays.
  sounds_.clear();
  soundOpened_ = false;
  tracks_.clear();
  decoders_.clear();
  for (size_t i = 0; i < description_.tracks.size(); ++i)
    tracks_.push_back(std::make_unique<Track>(*this, description_.tracks[i], int(i + 1)));
  updateEnd();
}

void Movie::updateEnd() {
  timeBase_.setEnd(duration());
}

TimeValue Movie::duration() const {
  if (tracks_.empty()) return description_.duration;
  TimeValue end = 0;
  // The movie ends at the latest track end. A movie with no tracks keeps the described duration.
  for (auto& track : tracks_) end = std::max(end, addTimes(track->offset(), track->duration()));
  return end;
}

Track* Movie::track(int index) {
  if (index < 1 || index > trackCount()) {
    setMoviesError(kBadTrackIndex);
    return nullptr;
  }
  return tracks_[size_t(index - 1)].get();
}

Rect Movie::naturalBox() const {
  Rect box{};
  for (auto& track : tracks_) {
    Rect own = track->naturalBox();
    if (emptyRect(&own)) continue;
    // The first non-empty track box starts the union, and each later one widens it.
    box = emptyRect(&box) ? own
                          : Rect{std::min(box.top, own.top), std::min(box.left, own.left),
                                 std::max(box.bottom, own.bottom), std::max(box.right, own.right)};
  }
  return box;
}

Rect Movie::box() const {
  return transformRect(description_.matrix, naturalBox());
}

void Movie::setBox(const Rect& box) {
  const MatrixRecord& current = description_.matrix;
  if (turnsOrMirrors(current)) {
    // A turned movie keeps its turn: its bounding box is moved and scaled onto the new box.
    Rect now = this->box();
    MatrixRecord matrix = current;
    if (!emptyRect(&now)) {
      // Shifting by 16 turns pixels into 16.16 values. The current bounding box is moved to the
      // origin, scaled by the width and height ratios, then moved to the new box's corner.
      // Example: a 100x50 box set to 200x50 gets sh 2.0 and sv 1.0.
      translateMatrix(matrix, -now.left << 16, -now.top << 16);
      scaleMatrix(matrix, fixDiv(rectWidth(box), rectWidth(now)), fixDiv(rectHeight(box), rectHeight(now)), 0,
                  0);
    }
    translateMatrix(matrix, box.left << 16, box.top << 16);
    description_.matrix = matrix;
    // Forces the next task to draw, even at the same time.
    lastDrawnTime_ = -1;
    return;
  }
  Rect natural = naturalBox();
  // Without a turn the old matrix is dropped, and the natural box alone is mapped onto the new
  // box.
  MatrixRecord matrix = identityMatrix();
  if (!emptyRect(&natural)) {
    translateMatrix(matrix, -natural.left << 16, -natural.top << 16);
    scaleMatrix(matrix, fixDiv(rectWidth(box), rectWidth(natural)),
                fixDiv(rectHeight(box), rectHeight(natural)), 0, 0);
  }
  translateMatrix(matrix, box.left << 16, box.top << 16);
  description_.matrix = matrix;
  lastDrawnTime_ = -1;
}

bool Movie::isDone() const {
  TimeValue now = const_cast<TimeBase&>(timeBase_).time();
  // A movie playing backward is done at 0; otherwise it is done at its duration.
  return rate() < 0 ? now <= 0 : now >= duration();
}

void Movie::task() {
  timeBase_.service();
  if (looping_ && rate() != 0 && timeBase_.atEnd()) {
    // Looping restarts at 0 going forward or at the end going backward. The second service lets
    // the sound and drawing below see the wrapped time.
    timeBase_.setTime(rate() > 0 ? 0 : duration());
    timeBase_.service();
  }
  updateSound();
  // Drawing happens only when the time moved since the last draw or lastDrawnTime_ was reset to
  // -1.
  if (active_ && target_.valid() && time() != lastDrawnTime_) draw();
}

void Movie::setRate(Fixed rate) {
  timeBase_.setRate(rate);
  updateSound();
}

void Movie::setVolume(int16_t volume) {
  volume_ = volume;
  updateSound();
}

void Movie::updateSound() {
  // Sound plays only while the movie is active, audible and at exactly the normal forward rate;
  // any other rate stops it.
  const bool playing = active_ && volume_ > 0 && rate() == kFixed1;
  if (playing && !soundOpened_) {
    // Sounds are made once, for the tracks enabled at that moment. Tracks enabled or disabled
    // later go through trackEnabledChanged.
    soundOpened_ = true;
    for (auto& track : tracks_)
      if (auto sound = track->enabled() ? MovieSound::create(*this, *track) : nullptr)
        sounds_.push_back(std::move(sound));
  }
  for (auto& sound : sounds_) {
    if (playing)
      sound->play(time());
    else
      sound->stop();
  }
}

void Movie::trackEnabledChanged(Track& track) {
  lastDrawnTime_ = -1;
  // Before any sounds exist there is nothing to change, because the next playing updateSound makes
  // them from the enabled state.
  if (track.mediaType() != kSoundMedia || !soundOpened_) return;
  // The track's old sound is dropped, and a new one is made only if the track is now enabled.
  std::erase_if(sounds_, [&](const auto& sound) { return &sound->track() == &track; });
  if (track.enabled())
    if (auto sound = MovieSound::create(*this, track)) sounds_.push_back(std::move(sound));
  updateSound();
}

bool Movie::draw() {
  lastDrawnTime_ = time();
  return drawFrame(lastDrawnTime_, target_, box(), clip_.get());
}

bool Movie::drawFrame(TimeValue time, const PixelTarget& target, const Rect& box, const Region* clip) {
  // Times at or past the end are pulled back to duration - 1, or to 0 for a movie with no length.
  const TimeValue now = std::min(time, std::max<TimeValue>(duration() - 1, 0));
  // A view drawer, when set, draws in place of the tracks.
  if (viewDrawer_) return viewDrawer_->drawView(target, box, clip);
  // Every enabled picture track, back to front: the highest layer first, a track listed earlier
  // before a later one of the same layer.
  std::vector<Track*> shown;
  for (auto& track : tracks_)
    if (track->enabled() && (track->mediaType() == kVideoMedia || track->mediaType() == kMpegMedia))
      shown.push_back(track.get());
  // stable_sort keeps the listed order among tracks of equal layer.
  std::stable_sort(shown.begin(), shown.end(), [](const Track* a, const Track* b) {
    return a->description().layer > b->description().layer;
  });
  const Rect natural = naturalBox();
  bool drawn = false;
  for (Track* track : shown) {
    const TimeValue mediaTime = pictureTime(*track, now);
    FrameDecoder* decoder = mediaTime >= 0 ? decoderFor(*track) : nullptr;
    const AVFrame* frame = decoder ? decoder->frameAt(mediaTime) : nullptr;
    if (!frame) continue;
    // The track's matrix comes first, then the movie's.
    const MatrixRecord placed = concatMatrix(track->description().matrix, description_.matrix);
    // Without turns or mirrors, the frame is placed by plain scaling of the track's box. Otherwise
    // the full matrix is applied with the integer parts of the track's width and height.
    if (!turnsOrMirrors(placed))
      drawn |= FrameDecoder::draw(*frame, target, placedIn(track->naturalBox(), natural, box), clip);
    else
      drawn |= FrameDecoder::drawTransformed(*frame, target, int(track->description().width >> 16),
                                             int(track->description().height >> 16), placed, clip);
  }
  return drawn;
}

FrameDecoder* Movie::decoderFor(Track& track) {
  // Decoders are cached by track id, so creation runs once per id until rebuildTracks clears them.
  for (auto& [id, decoder] : decoders_)
    if (id == track.id()) return decoder.get();
  decoders_.emplace_back(track.id(), FrameDecoder::create(*this, track));
  return decoders_.back().second.get();
}

const ByteSource* Movie::dataSourceFor(const TrackDescription& track) {
  const bool ownFile = track.dataFile.empty() && !track.sampleFile;
  // Own-file sample copies come from packetCopies if present, else from the packet index. Other
  // own-file tracks use packetData when it exists, and everything else reads a file.
  const bool copies =
      ownFile && track.samplesAreCopies && (description_.packetCopies || description_.packetIndex);
  const bool inMemory = ownFile && !copies && description_.packetData;
  if (!copies && !inMemory) return fileSourceFor(track);
  const std::string key = copies ? kCopiesSourceKey : kPacketSourceKey;
  for (auto& [name, source] : sources_)
    if (name == key) return source.get();
  std::unique_ptr<ByteSource> source = !copies ? memorySource(*description_.packetData)
                                       : description_.packetCopies
                                           ? memorySource(*description_.packetCopies)
                                           : packetIndexSource(description_.packetIndex);
  sources_.emplace_back(key, std::move(source));
  return sources_.back().second.get();
}

const ByteSource* Movie::fileSourceFor(const TrackDescription& track) {
  const bool ownFile = track.dataFile.empty() && !track.sampleFile;
  // A pasted sample file is keyed by its address, so each such file gets its own source.
  const std::string key = track.sampleFile ? kPastedKey + std::to_string(uintptr_t(track.sampleFile.get()))
                          : ownFile        ? kOwnFileKey
                                           : kReferenceKey + track.dataFile;
  for (auto& [name, source] : sources_)
    if (name == key) return source.get();
  // A movie made in memory from a description opens its file now, once.
  if (ownFile && !description_.file && !description_.path.empty())
    description_.file = openFileSource(description_.path);
  std::unique_ptr<ByteSource> source;
  // A data reference opens only through the movie's folder. Without a folder, or when the file
  // cannot be opened, the track gets no source.
  if (track.sampleFile)
    source = std::make_unique<SharedSource>(track.sampleFile);
  else if (ownFile && description_.file)
    source = std::make_unique<SharedSource>(description_.file);
  else if (!ownFile && description_.folder)
    if (auto file = description_.folder->openDataFile(track.dataFile))
      source = std::make_unique<SharedSource>(file);
  if (!source) return nullptr;
  sources_.emplace_back(key, std::move(source));
  return sources_.back().second.get();
}

MovieError Movie::keepSamplesInRam(const TrackDescription& track, const std::vector<const Sample*>& samples) {
  const ByteSource* source = dataSourceFor(track);
  if (!source) return kDataNotOpenForRead;
  auto kept = std::find_if(sources_.begin(), sources_.end(),
                           [&](auto& entry) { return entry.second.get() == source; });
  // dataSourceFor returns only entries of sources_, so kept is found. loaded is set only if an
  // earlier call already wrapped this source.
  auto* loaded = dynamic_cast<LoadedRanges*>(kept->second.get());
  // Bytes already in memory (the whole file, packet copies) need no second copy.
  if (!loaded && (description_.packetData || track.samplesAreCopies)) return kNoErr;
  const auto ranges = rangesOf(samples);
  uint64_t bytes = loaded ? loaded->loadedBytes() : 0;
  for (const ByteRange& range : ranges) bytes += range.size;
  // The budget counts the bytes already kept plus all new ranges, even where they overlap kept
  // ones. Nothing is loaded when the total is over.
  if (bytes > packetCopyBudget()) return kMemFullErr;
  if (!loaded) {
    // The source is wrapped in place, so later dataSourceFor calls return the wrapper and its kept
    // ranges serve their reads.
    auto wrapped = std::make_unique<LoadedRanges>(std::move(kept->second));
    loaded = wrapped.get();
    kept->second = std::move(wrapped);
  }
  return loaded->load(ranges) ? kNoErr : kDataNotOpenForRead;
}

void Movie::setSelection(TimeValue start, TimeValue duration) {
  selStart_ = std::clamp<TimeValue>(start, 0, this->duration());
  // Example: with duration 600, start 500 and length 200, the selection runs from 500 to 600.
  selDuration_ = std::clamp<TimeValue>(duration, 0, this->duration() - selStart_);
}

void Movie::loadState(TimeValue& maxLoaded, int& flags) const {
  // Local files and stored packets are all there at once.
  maxLoaded = -1;
  flags = kLoadStatePlayable;
}

MovieError Movie::loadIntoRam(TimeValue start, TimeValue duration) {
  MovieError error = start < 0 || duration < 0 ? kParamErr : kNoErr;
  if (error == kNoErr && !description_.packetData) {
    // Read the movie's own file into memory once; later sample reads come from there.
    const ByteSource* source = fileSourceFor(TrackDescription{});
    // Only files up to kMaxPacketBytes are read. A larger file or a failed read leaves everything
    // as it was, and the result depends only on the signs of the arguments.
    if (source && source->size() <= kMaxPacketBytes) {
      auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(source->size()));
      if (source->read(0, bytes->data(), bytes->size())) {
        description_.packetData = std::move(bytes);
        // Dropping the cached sources makes the next dataSourceFor build a memory source from
        // packetData. Any LoadedRanges wrappers go with them.
        sources_.clear();
      }
    }
  }
  setMoviesError(error);
  return error;
}

}  // namespace qt
