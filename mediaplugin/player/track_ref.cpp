/*
 * Answers per-track queries on a player's movie, converting movie times to ticks through the
 * player. The constructor resolves a 1-based track number once. A number out of range, or a player
 * with no movie, leaves the track null, and every query then answers 0 or none.
 */
#include "player/track_ref.h"

#include <algorithm>

#include "player/movie_player.h"
#include "quicktime/frame_decoder.h"
#include "quicktime/time_math.h"

namespace cinebox {

TrackRef::TrackRef(MoviePlayer& player, int trackNumber) : player_(&player) {
  if (player.movie() && trackNumber >= 1 && trackNumber <= player.movie()->trackCount())
    track_ = player.movie()->track(trackNumber);
}

// A picture or sound track whose codec no installed decoder reads has no media this player can show.
qt::OSType TrackRef::GetTrackMediaType() const {
  // A track whose codec no installed decoder reads reports type 0, the same as no track.
  if (!track_ || !player_->movie() || !qt::missingDecoderOf(*player_->movie(), *track_).empty()) return 0;
  return track_->mediaType();
}

int32_t TrackRef::GetTrackStartTicks() const {
  return track_ ? player_->MovieTimeToTicks(track_->offset()) : 0;
}

int32_t TrackRef::GetTrackStopTicks() const {
  // The stop is the track's offset plus its duration, added with addTimes and then converted to
  // ticks.
  return track_ ? player_->MovieTimeToTicks(qt::addTimes(track_->offset(), track_->duration())) : 0;
}

int32_t TrackRef::FindTrackTime(qt::TimeValue movieTime, int flags, int direction,
                                int32_t* durationTicks) const {
  if (!track_) return 0;
  qt::TimeValue duration = 0;
  // A direction of 1 searches forward at rate +1; any other value searches backward.
  qt::TimeValue found =
      track_->nextInterestingTime(flags, movieTime, direction == 1 ? qt::kFixed1 : -qt::kFixed1, &duration);
  if (durationTicks) *durationTicks = player_->MovieTimeToTicks(duration);
  // A negative result, meaning no interesting time, becomes 0 ticks.
  return found < 0 ? 0 : player_->MovieTimeToTicks(found);
}

std::optional<std::string> TrackRef::GetTrackText() const {
  qt::Movie* movie = player_->movie();
  if (!track_ || !movie || track_->mediaType() != qt::kTextMedia) return std::nullopt;
  // Searching backward with edges allowed finds the sample that starts at or before the current
  // time: at 1500 it finds the sample starting at 1200.
  qt::TimeValue shown = track_->nextInterestingTime(qt::kNextTimeMediaSample | qt::kNextTimeEdgeOK,
                                                    movie->time(), -qt::kFixed1, nullptr);
  qt::TimeValue mediaTime = shown < 0 ? -1 : track_->trackTimeToMediaTime(shown);
  std::vector<uint8_t> bytes;
  if (mediaTime < 0 ||
      track_->media().getSample(mediaTime, 0, bytes, nullptr, nullptr, nullptr) != qt::kNoErr ||
      bytes.size() <= 2)
    return std::nullopt;
  // The length word is signed; the copy never runs past the sample.
  int16_t length = int16_t((bytes[0] << 8) | bytes[1]);
  // Example: a length word of 10 in a 5-byte sample copies min(10, 5-2) = 3 bytes.
  size_t copied = length < 0 ? 0 : std::min<size_t>(size_t(length), bytes.size() - 2);
  return std::string(bytes.begin() + 2, bytes.begin() + 2 + long(copied));
}

}  // namespace cinebox
