// Movies, tracks and media: what the movie calls answer, over a MovieDescription read from a file.
// Every call leaves its result code for moviesError().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"
#include "quicktime/pixel_target.h"
#include "quicktime/region.h"
#include "quicktime/time_base.h"

namespace qt {

class Movie;
class FrameDecoder;
class MovieSound;
struct EditMap;

// Search flags of the next-interesting-time calls.
inline constexpr int kNextTimeMediaSample = 1;
inline constexpr int kNextTimeSyncSample = 8;
inline constexpr int kNextTimeEdgeOK = 0x4000;

// The result code of the last movie call on this thread.
MovieError moviesError();
void setMoviesError(MovieError error);
void clearMoviesError();

class Media {
 public:
  Media(Movie& movie, const TrackDescription& track) : movie_(movie), track_(track) {}
  TimeScale timeScale() const { return TimeScale(track_.mediaTimeScale); }
  TimeValue duration() const { return track_.mediaDuration; }
  long sampleCount() const;  // the file's samples, each sound frame of a run counted
  OSType mediaType() const { return track_.mediaType; }
  // Index of the sample shown at `mediaTime` (display time), or -1.
  long sampleAt(TimeValue mediaTime) const;
  // Display time at which the sample shown last begins, or -1 when there is none.
  TimeValue lastShownTime() const;
  // Reads the sample at `mediaTime` into `bytes`; a sample larger than `maxSize` (0: no limit) is
  // refused. The outputs may be null.
  MovieError getSample(TimeValue mediaTime, size_t maxSize, std::vector<uint8_t>& bytes,
                       TimeValue* sampleTime, TimeValue* sampleDuration, OSType* dataFormat) const;
  const TrackDescription& description() const { return track_; }
  Movie& movie() const { return movie_; }
  // Keeps the bytes of the samples that start in [start, start + duration) in memory, within the
  // movie's budget for copies; only those bytes are read, never the rest of the file.
  MovieError loadIntoRam(TimeValue start, TimeValue duration) const;

 private:
  bool hasCompositionOffsets() const;
  long displayedSampleAt(TimeValue mediaTime) const;
  MovieError readSample(const Sample& sample, std::vector<uint8_t>& bytes) const;

  Movie& movie_;
  const TrackDescription& track_;
  mutable std::vector<long> displayOrder_;
  mutable long sampleCount_ = -1;
};

class Track {
 public:
  Track(Movie& movie, TrackDescription& description, int index);
  int index() const { return index_; }  // 1-based
  uint32_t id() const { return description_.id; }
  Movie& movie() const { return movie_; }
  Media& media() { return media_; }
  const Media& media() const { return media_; }
  OSType mediaType() const { return description_.mediaType; }
  TimeValue offset() const;    // movie time where the track starts
  TimeValue duration() const;  // movie time, from its start to its end
  bool enabled() const { return description_.headerFlags & 1; }
  void setEnabled(bool on);
  const UserData& userData() const { return description_.userData; }
  // The index-th (1-based) track this one names as its chapter track, or none.
  Track* chapterTrack(int index) const;
  Rect naturalBox() const;  // track dimensions under the track matrix

  // Movie time → media time; -1 outside the track or in an empty edit.
  TimeValue trackTimeToMediaTime(TimeValue movieTime) const;
  // The next (rate > 0) or previous (rate < 0) interesting time from `movieTime`: sample starts
  // (kNextTimeMediaSample) or sync samples (kNextTimeSyncSample); with kNextTimeEdgeOK a sample
  // starting exactly at `movieTime` counts. -1 when there is none.
  TimeValue nextInterestingTime(int flags, TimeValue movieTime, Fixed rate, TimeValue* duration) const;

  std::vector<EditEntry> effectiveEdits() const;  // an implicit single edit when the file has none
  // The edits as stretches of movie time, made at the first call: the edits do not change under a
  // track (a movie that changes them makes its tracks again).
  const EditMap& editMap() const;
  TrackDescription& description() { return description_; }
  const TrackDescription& description() const { return description_; }

 private:
  Movie& movie_;
  TrackDescription& description_;
  int index_;
  Media media_;
  mutable std::shared_ptr<const EditMap> editMap_;
};

// Draws a movie's picture in place of its video tracks (a VR view draws its panorama this way).
class MovieViewDrawer {
 public:
  virtual ~MovieViewDrawer() = default;
  virtual bool drawView(const PixelTarget& target, const Rect& box, const Region* clip) = 0;
};

// Load state flags.
inline constexpr int kLoadStatePlayable = 1;

// Whether the data references of a movie's tracks are followed (to files beside or below the
// movie's folder) or give tracks without data (a movie whose file came from elsewhere).
enum class DataReferences { BesideTheMovie, None };

class Movie {
 public:
  // Opens a movie file: our atom reader for QuickTime/MPEG-4, libavformat's packets for AVI,
  // MPEG and FLI/FLC. Null and moviesError() set when it cannot be opened.
  static std::unique_ptr<Movie> openFile(const std::string& path,
                                         DataReferences references = DataReferences::BesideTheMovie);
  // An empty movie (NewMovie).
  static std::unique_ptr<Movie> newEmpty(TimeScale scale = 600);
  explicit Movie(MovieDescription description);
  ~Movie();

  TimeScale timeScale() const { return TimeScale(description_.timeScale); }
  TimeValue duration() const;
  int trackCount() const { return int(tracks_.size()); }
  Track* track(int index);  // 1-based; null and kBadTrackIndex when out of range
  const std::string& path() const { return description_.path; }
  const UserData& userData() const { return description_.userData; }
  MovieDescription& description() { return description_; }
  const MovieDescription& description() const { return description_; }

  // Geometry.
  Rect naturalBox() const;  // union of the tracks' boxes, before the movie matrix
  Rect box() const;         // after the movie matrix
  void setBox(const Rect& box);
  MatrixRecord matrix() const { return description_.matrix; }
  void setMatrix(const MatrixRecord& matrix) { description_.matrix = matrix; }

  // Time.
  TimeBase& timeBase() { return timeBase_; }
  TimeValue time() { return timeBase_.time(); }
  void setTime(TimeValue time) { timeBase_.setTime(time); }
  TimeValue posterTime() const { return description_.posterTime; }
  void setPosterTime(TimeValue time) { description_.posterTime = time; }
  Fixed rate() const { return timeBase_.rate(); }
  // A change of rate starts or stops the sound at once, so it starts at the movie time play began.
  void setRate(Fixed rate);
  void setLooping(bool on) { looping_ = on; }
  bool looping() const { return looping_; }
  bool isDone() const;

  void setActive(bool on) { active_ = on; }
  bool active() const { return active_; }
  // Sound plays while the volume is above 0 (256 is full), the movie is active and its rate is 1.
  // Takes effect at once, also on sound already queued.
  void setVolume(int16_t volume);
  int16_t volume() const { return volume_; }
  // Services the time base, loops, keeps the sound fed, and draws the current frame into the
  // target when it changed.
  void task();
  void setTarget(const PixelTarget& target) {
    target_ = target;
    lastDrawnTime_ = -1;
  }
  const PixelTarget& target() const { return target_; }
  // Draws the frame at the current time into the target, clipped to `clip` when given.
  bool draw();
  // Draws the frame at `time` into `target` at `box`, leaving the movie's own target alone.
  bool drawFrame(TimeValue time, const PixelTarget& target, const Rect& box, const Region* clip);
  void setClip(std::shared_ptr<Region> clip) {
    clip_ = std::move(clip);
    lastDrawnTime_ = -1;
  }
  void invalidate() { lastDrawnTime_ = -1; }
  // A track was enabled or disabled: the picture is drawn again and its sound joins or leaves the
  // mix at once.
  void trackEnabledChanged(Track& track);

  // Selection, in movie time.
  void selection(TimeValue& start, TimeValue& duration) const {
    start = selStart_;
    duration = selDuration_;
  }
  void setSelection(TimeValue start, TimeValue duration);

  // Loading: everything of a local file counts as loaded.
  void loadState(TimeValue& maxLoaded, int& flags) const;
  MovieError loadIntoRam(TimeValue start, TimeValue duration);
  // Keeps the bytes of `samples` of `track` in memory (Media::loadIntoRam).
  MovieError keepSamplesInRam(const TrackDescription& track, const std::vector<const Sample*>& samples);

  // Editing of the movie's edit lists; the removed or copied part comes back as a movie.
  std::unique_ptr<Movie> cutSelection();
  std::unique_ptr<Movie> copySelection() const;
  // Inserts the source's edits at the selection start. Media of another movie (or of other tracks)
  // joins as new tracks that play there while this movie's own tracks make room; a movie without
  // tracks takes the source's tracks.
  MovieError pasteMovie(const Movie& source);

  // The movie owns its view drawer; none gives back the ordinary drawing of the video tracks.
  void setViewDrawer(std::unique_ptr<MovieViewDrawer> drawer) {
    viewDrawer_ = std::move(drawer);
    lastDrawnTime_ = -1;
  }
  MovieViewDrawer* viewDrawer() const { return viewDrawer_.get(); }

  FrameDecoder* decoderFor(Track& track);
  // The bytes behind a track's samples (the movie's file, a referenced file or stored packets);
  // null when the track has none.
  const ByteSource* dataSourceFor(const TrackDescription& track);
  // The file holding a track's samples: the movie's own, or the data file its reference may lead
  // to (opened once, beneath the movie's folder); null when the reference leads nowhere it may.
  const ByteSource* fileSourceFor(const TrackDescription& track);

 private:
  void rebuildTracks();
  void adoptTracksOf(const Movie& source);
  MovieError pasteOtherMedia(const Movie& source);
  void updateEnd();
  void updateSound();

  MovieDescription description_;
  std::vector<std::unique_ptr<Track>> tracks_;
  TimeBase timeBase_;
  bool active_ = false;
  bool looping_ = false;
  int16_t volume_ = 256;
  // One sound per enabled sound track, each on its own mixer channel, made when sound first plays.
  std::vector<std::unique_ptr<MovieSound>> sounds_;
  bool soundOpened_ = false;
  PixelTarget target_;
  std::shared_ptr<Region> clip_;
  TimeValue lastDrawnTime_ = -1;
  TimeValue selStart_ = 0, selDuration_ = 0;
  std::vector<std::pair<std::string, std::unique_ptr<ByteSource>>> sources_;
  std::vector<std::pair<uint32_t, std::unique_ptr<FrameDecoder>>> decoders_;
  std::unique_ptr<MovieViewDrawer> viewDrawer_;  // last: it uses the decoders while it goes
};

}  // namespace qt
