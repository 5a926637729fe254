// A TrackRef names one track of one player's movie and answers the track queries scripts make,
// with times in ticks through the player's conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/cue_points.h"
#include "quicktime/movie.h"

namespace cinebox {

class MoviePlayer;

class TrackRef {
 public:
  TrackRef(MoviePlayer& player, int trackNumber);
  virtual ~TrackRef() = default;
  TrackRef(const TrackRef&) = default;
  TrackRef& operator=(const TrackRef&) = default;

  qt::Track* track() const { return track_; }
  qt::OSType GetTrackMediaType() const;
  int32_t GetTrackStartTicks() const;
  int32_t GetTrackStopTicks() const;
  // Ticks of the next (direction 1) or previous interesting time from `movieTime`; 0 when none.
  int32_t FindTrackTime(qt::TimeValue movieTime, int flags, int direction,
                        int32_t* durationTicks = nullptr) const;
  // The text shown at the movie's current time, or none.
  std::optional<std::string> GetTrackText() const;

 private:
  MoviePlayer* player_;
  qt::Track* track_ = nullptr;
};

// The cue-point track: a text track named (or named by a prefix of) "Tonecraft Cue Point Data",
// searched from the last track down, or else the first chapter track that is text.
struct CuePointTrack {
  qt::Track* track = nullptr;
  bool chapter = false;
};
CuePointTrack FindCuePointTrack(MoviePlayer& player);
bool IsCueTrackLoaded(MoviePlayer& player, bool memberStreams, qt::Track& track);
// The cue points of the player's movie, or null when it has none or a sample cannot be read.
std::unique_ptr<CuePointList> LoadCuePoints(MoviePlayer& player, bool memberStreams = false);

}  // namespace cinebox
