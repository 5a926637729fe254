// Finding the cue-point track of a movie and reading its samples into a CuePointList.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "player/movie_player.h"
#include "player/track_ref.h"
#include "quicktime/time_math.h"

namespace cinebox {
namespace {

constexpr std::string_view kCueTrackName = "Tonecraft Cue Point Data";
constexpr qt::OSType kCueNameItem = 0xA9544344;
constexpr size_t kCueSampleLimit = 32;

bool namesCueTrack(const std::vector<uint8_t>& item) {
  if (item.empty()) return false;
  size_t length = std::min<size_t>(item[0], item.size() - 1);
  return length > 0 && length <= kCueTrackName.size() &&
         std::equal(item.begin() + 1, item.begin() + 1 + long(length), kCueTrackName.begin());
}

// The text of one cue sample: 'teXt' samples are text from the first byte; others carry a
// length word whose low byte counts, bounded by the bytes present.
std::string cueText(const std::vector<uint8_t>& sample, qt::OSType format) {
  if (format == qt::fourCharCode("teXt")) return std::string(sample.begin(), sample.end());
  if (sample.size() < 2) return {};
  size_t length = std::min<size_t>(sample[1], sample.size() - 2);
  return std::string(sample.begin() + 2, sample.begin() + 2 + long(length));
}

}  // namespace

CuePointTrack FindCuePointTrack(MoviePlayer& player) {
  qt::Movie* movie = player.movie();
  CuePointTrack found;
  if (!movie) return found;
  qt::Track* chapter = nullptr;
  for (int n = movie->trackCount(); n >= 1; --n) {
    qt::Track* track = movie->track(n);
    const auto* name = track->userData().find(kCueNameItem, 1);
    if (name && namesCueTrack(*name) && track->mediaType() == qt::kTextMedia) {
      found.track = track;
      break;
    }
    if (!chapter) chapter = track->chapterTrack(1);
  }
  qt::clearMoviesError();
  if (!found.track && chapter && chapter->mediaType() == qt::kTextMedia) found = {chapter, true};
  return found;
}

bool IsCueTrackLoaded(MoviePlayer& player, bool memberStreams, qt::Track& /*track*/) {
  if (!memberStreams || !player.movie()) return true;
  qt::TimeValue loaded = 0;
  int flags = 0;
  player.movie()->loadState(loaded, flags);
  return loaded == -1 && (flags & 1);
}

std::unique_ptr<CuePointList> LoadCuePoints(MoviePlayer& player, bool memberStreams) {
  CuePointTrack found = FindCuePointTrack(player);
  if (!found.track || !IsCueTrackLoaded(player, memberStreams, *found.track)) return nullptr;
  qt::Movie& movie = *player.movie();
  qt::Track& track = *found.track;
  qt::Media& media = track.media();
  const int64_t offsetMs = qt::rescaleTime(track.offset(), 1000, movie.timeScale());
  // Only the cue track's own samples are read into memory, not the movie around them.
  media.loadIntoRam(0, media.duration());

  std::vector<CuePoint> entries;
  qt::TimeValue previousTime = -1, previousSampleTime = -1;
  int flags = qt::kNextTimeMediaSample | qt::kNextTimeEdgeOK;
  for (qt::TimeValue time = 0;; flags = qt::kNextTimeMediaSample) {
    time = track.nextInterestingTime(flags, time, qt::kFixed1, nullptr);
    if (time < 0) break;
    if (time == previousTime) continue;
    previousTime = time;
    std::vector<uint8_t> sample;
    qt::TimeValue sampleTime = 0;
    qt::OSType format = 0;
    qt::TimeValue mediaTime = track.trackTimeToMediaTime(time);
    // Any failed read, an over-long sample included, means no cue points at all.
    if (mediaTime < 0 ||
        media.getSample(mediaTime, kCueSampleLimit, sample, &sampleTime, nullptr, &format) != qt::kNoErr)
      return nullptr;
    if (sampleTime == previousSampleTime) continue;
    previousSampleTime = sampleTime;
    CuePoint entry;
    entry.name = cueText(sample, format);
    if (auto end = entry.name.find('\0'); end != std::string::npos) entry.name.resize(end);
    entry.named = true;
    // A time past what a cue point holds stops at its end.
    entry.time = qt::rescaleTimeTo32(
        qt::addTimes(qt::rescaleTime(sampleTime, 1000, media.timeScale()), offsetMs), 1, 1);
    entries.push_back(std::move(entry));
  }
  for (CuePoint& entry : entries) std::replace(entry.name.begin(), entry.name.end(), '\xCA', ' ');
  return std::make_unique<CuePointList>(std::move(entries));
}

}  // namespace cinebox
