// Finding the cue-point track of a movie and reading its samples into a CuePointList.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "movie_player.h"
#include "track_ref.h"

namespace cinebox {
namespace {

constexpr std::string_view kCueTrackName = "Tonecraft Cue Point Data";
constexpr qtml::FourCC kCueNameItem = 0xA9544344;
constexpr size_t kCueSampleLimit = 32;

bool namesCueTrack(const std::vector<uint8_t>& item) {
  if (item.empty()) return false;
  size_t length = std::min<size_t>(item[0], item.size() - 1);
  return length > 0 && length <= kCueTrackName.size() &&
         std::equal(item.begin() + 1, item.begin() + 1 + long(length), kCueTrackName.begin());
}

// The text of one cue sample: 'teXt' samples are text from the first byte; others carry a
// length word whose low byte counts, bounded by the bytes present.
std::string cueText(const std::vector<uint8_t>& sample, qtml::FourCC format) {
  if (format == qtml::fourCC("teXt")) return std::string(sample.begin(), sample.end());
  if (sample.size() < 2) return {};
  size_t length = std::min<size_t>(sample[1], sample.size() - 2);
  return std::string(sample.begin() + 2, sample.begin() + 2 + long(length));
}

}  // namespace

CuePointTrack FindCuePointTrack(MoviePlayer& player) {
  qtml::Movie* movie = player.movie();
  CuePointTrack found;
  if (!movie) return found;
  qtml::Track* chapter = nullptr;
  for (int n = movie->trackCount(); n >= 1; --n) {
    qtml::Track* track = movie->track(n);
    const auto* name = track->userData().find(kCueNameItem, 1);
    if (name && namesCueTrack(*name) && track->mediaType() == qtml::kTextMedia) {
      found.track = track;
      break;
    }
    if (!chapter) chapter = track->chapterTrack(1);
  }
  qtml::clearMoviesError();
  if (!found.track && chapter && chapter->mediaType() == qtml::kTextMedia) found = {chapter, true};
  return found;
}

bool IsCueTrackLoaded(MoviePlayer& player, bool memberStreams, qtml::Track& /*track*/) {
  if (!memberStreams || !player.movie()) return true;
  qtml::TimeValue loaded = 0;
  int flags = 0;
  player.movie()->loadState(loaded, flags);
  return loaded == -1 && (flags & 1);
}

std::unique_ptr<CuePointList> LoadCuePoints(MoviePlayer& player, bool memberStreams) {
  CuePointTrack found = FindCuePointTrack(player);
  if (!found.track || !IsCueTrackLoaded(player, memberStreams, *found.track)) return nullptr;
  qtml::Movie& movie = *player.movie();
  qtml::Track& track = *found.track;
  qtml::Media& media = track.media();
  int64_t offsetMs = track.offset() * 1000 / movie.timeScale();
  movie.loadIntoRam(0, movie.duration());

  std::vector<CuePoint> entries;
  qtml::TimeValue previousTime = -1, previousSampleTime = -1;
  int flags = qtml::kNextTimeMediaSample | qtml::kNextTimeEdgeOK;
  for (qtml::TimeValue time = 0;; flags = qtml::kNextTimeMediaSample) {
    time = track.nextInterestingTime(flags, time, qtml::kFixedOne, nullptr);
    if (time < 0) break;
    if (time == previousTime) continue;
    previousTime = time;
    std::vector<uint8_t> sample;
    qtml::TimeValue sampleTime = 0;
    qtml::FourCC format = 0;
    qtml::TimeValue mediaTime = track.trackTimeToMediaTime(time);
    // Any failed read, an over-long sample included, means no cue points at all.
    if (mediaTime < 0 || media.getSample(mediaTime, kCueSampleLimit, sample, &sampleTime, nullptr, &format) != qtml::kNoErr)
      return nullptr;
    if (sampleTime == previousSampleTime) continue;
    previousSampleTime = sampleTime;
    CuePoint entry;
    entry.name = cueText(sample, format);
    if (auto end = entry.name.find('\0'); end != std::string::npos) entry.name.resize(end);
    entry.named = true;
    entry.time = int32_t(std::trunc(double(sampleTime) * 1000.0 / media.timeScale()) + double(offsetMs));
    entries.push_back(std::move(entry));
  }
  for (CuePoint& entry : entries) std::replace(entry.name.begin(), entry.name.end(), '\xCA', ' ');
  return std::make_unique<CuePointList>(std::move(entries));
}

}  // namespace cinebox
