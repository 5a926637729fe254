// The playback side of the player: rates and tempo, ticks, loop bounds, volume, editing,
// streaming and preloading, and the time-base callbacks behind cue points and loop ends.
#include <cmath>

#include "player/movie_player.h"
#include "quicktime/movie_scrap.h"
#include "quicktime/time_math.h"

namespace cinebox {
namespace {

// Ticks are sixtieths of a second.
constexpr int kTicksPerSecond = 60;
constexpr size_t kPreloadProbeBytes = 0x40000;

}  // namespace

// A play action that ApplyRate did not issue itself is sent through ApplyRate so the tempo scale
// applies to it; the get-rate action is answered with the unscaled rate_; true means the action
// was handled here.
bool MoviePlayer::actionFilter(int16_t code, void* parameter) {
  if ((code == qt::kActionPlay || code == qt::kActionPrerollAndPlay) && !settingRate_) {
    ApplyRate(qt::Fixed(reinterpret_cast<intptr_t>(parameter)));
    return true;
  }
  if (code == qt::kActionGetPlayRate && parameter) {
    *static_cast<qt::Fixed*>(parameter) = rate_;
    return true;
  }
  return false;
}

void MoviePlayer::PlayMovie() {
  EnsurePlayerOpen();
  double rate = 1.0;
  // A frame rate of -2 plays at 256 times normal speed; -1 and 0 play at 1.0. Otherwise, with a
  // time scale of 600 and 30 frames a second a frame should last 20 units, so a first frame of 40
  // units gives rate 2.0.
  if (frameRate_ == -2) {
    rate = 256.0;
  } else if (frameRate_ != -1 && frameRate_ != 0) {
    qt::Fixed duration = FirstFrameDuration();
    int32_t scale = GetPlayerTimeScale();
    rate = qt::fix2X(qt::fixDiv(duration, qt::fixDiv(scale, frameRate_)));
  }
  SetPlayerRate(rate);
}

void MoviePlayer::SetPlayerRate(double rate) {
  // An inactive player keeps the rate and flags it as pending.
  if (!HasFlag(Active)) {
    pendingRate_ = rate;
    flags_ |= RatePending;
    return;
  }
  // When starting from a stop, cues passed while stopped are sent first and both callbacks are
  // armed for the new run.
  if (GetPlayerRate() == 0 && rate != 0) {
    CatchUpCuePoints();
    RearmCueCallback(false);
    RearmStopCallback();
  }
  pendingRate_ = rate;
  ApplyPlayerChanges();
  ApplyRate(qt::x2Fix(rate));
}

qt::Fixed MoviePlayer::GetPlayerRate() {
  qt::Fixed rate = 0;
  action(qt::kActionGetPlayRate, reinterpret_cast<intptr_t>(&rate));
  return rate;
}

void MoviePlayer::ApplyRate(qt::Fixed rate) {
  // The controller plays at rate times tempo, while rate_ keeps the unscaled value: rate 1.0 with
  // tempo 1.5 plays at 1.5. settingRate_ keeps actionFilter from handling this play action again.
  qt::Fixed scaled = qt::fixMul(rate, tempoScale_);
  rate_ = rate;
  settingRate_ = true;
  action(qt::kActionPrerollAndPlay, scaled);
  settingRate_ = false;
  CatchUpCuePoints();
  RearmCueCallback(false);
}

void MoviePlayer::SetTempoScale(double factor) {
  tempoScale_ = qt::x2Fix(factor);
  // The current rate is applied again so the new tempo takes effect at once.
  ApplyRate(rate_);
}

void MoviePlayer::StepMovie(int count) {
  action(qt::kActionStep, int16_t(count));
}

void MoviePlayer::GoToTicks(int32_t ticks) {
  EnsurePlayerOpen();
  if (!movie_) return;
  qt::TimeRecord record{TicksToMovieTime(ticks), movie_->timeScale(), &movie_->timeBase()};
  action(qt::kActionGoToTime, reinterpret_cast<intptr_t>(&record));
}

int32_t MoviePlayer::GetTicks() {
  if (!controller_) return 0;
  qt::TimeScale scale = 1;
  qt::TimeValue time = controller_->currentTime(scale);
  // Converts controller time to ticks: 1200 units at scale 600 gives 120 ticks; a scale of zero or
  // less gives 0.
  return scale > 0 ? qt::rescaleTimeTo32(time, kTicksPerSecond, scale) : 0;
}

qt::TimeValue MoviePlayer::TicksToMovieTime(int32_t ticks) const {
  // 120 ticks at scale 600 give 1200 units; without a movie the value passes through unchanged.
  return movie_ ? qt::TimeValue(ticks) * movie_->timeScale() / kTicksPerSecond : ticks;
}

int32_t MoviePlayer::MovieTimeToTicks(qt::TimeValue time) const {
  return movie_ && movie_->timeScale() > 0 ? qt::rescaleTimeTo32(time, kTicksPerSecond, movie_->timeScale())
                                           : int32_t(time);
}

int32_t MoviePlayer::GetPlayerTimeScale() {
  EnsurePlayerOpen();
  return movie_ ? movie_->timeScale() : 0;
}

int32_t MoviePlayer::GetPlayerDuration() {
  return movie_ ? qt::rescaleTimeTo32(movie_->duration(), 1, 1) : 0;
}

int32_t MoviePlayer::GetTrackCount() {
  return movie_ ? movie_->trackCount() : 0;
}

void MoviePlayer::SetLoopBounds(int32_t start, int32_t stop) {
  loopStart_ = start;
  loopStop_ = stop;
  // Bounds are in ticks; the stop callback is moved to the new end.
  RearmStopCallback();
}

void MoviePlayer::SetPlayerVolume(int16_t volume) {
  volume_ = volume;
  // The volume is kept even without a sound track, but it is sent to the controller only when
  // there is one.
  if (HasFlag(Sound)) action(qt::kActionSetVolume, volume);
}

int16_t MoviePlayer::GetPlayerVolume() {
  int16_t volume = volume_;
  // The stored volume is refreshed from the controller when it answers, otherwise the last one set
  // is returned.
  if (controller_ && action(qt::kActionGetVolume, reinterpret_cast<intptr_t>(&volume))) volume_ = volume;
  return volume_;
}

void MoviePlayer::SetPlayerFrameRate(int32_t frameRate) {
  frameRate_ = frameRate;
  if (HasFlag(Open)) action(qt::kActionSetFrameRateInForce, frameRate != 0);
}

void MoviePlayer::SetEditingEnabled(bool on) {
  flags_ = on ? (flags_ | EditingEnabled) : (flags_ & ~EditingEnabled);
  if (controller_) controller_->enableEditing(on);
}

void MoviePlayer::CutSelection() {
  if (!HasFlag(Open) || !controller_) return;
  // The natural box is refreshed because cutting or pasting can change the movie's size.
  if (auto removed = controller_->cut()) qt::putMovieOnScrap(*removed, 0);
  refreshNaturalBox();
}

void MoviePlayer::CopySelection() {
  if (!HasFlag(Open) || !controller_) return;
  if (auto copied = controller_->copy()) qt::putMovieOnScrap(*copied, 0);
}

qt::MovieError MoviePlayer::PasteClipboard() {
  if (!HasFlag(Open) || !controller_) return qt::kNoErr;
  qt::MovieError error = qt::kNoErr;
  if (auto scrap = qt::newMovieFromScrap(0)) error = controller_->paste(*scrap);
  refreshNaturalBox();
  return error;
}

void MoviePlayer::GetSelectionTicks(int32_t& start, int32_t& duration) {
  start = duration = 0;
  if (!HasFlag(Open) || !movie_) return;
  qt::TimeValue from = 0, length = 0;
  movie_->selection(from, length);
  start = MovieTimeToTicks(from);
  duration = MovieTimeToTicks(length);
}

int32_t MoviePlayer::GetPercentStreamed() {
  if (!movie_) return 100;
  qt::TimeValue loaded = 0;
  int flags = 0;
  movie_->loadState(loaded, flags);
  if (loaded < 0 || movie_->duration() <= 0) return 100;  // done loading, or nothing to load
  // 300 units loaded of 1200 gives 25.
  return int32_t(double(loaded) / double(movie_->duration()) * 100.0);
}

bool MoviePlayer::IsMovieDone() {
  return movie_ && movie_->isDone();
}

int32_t MoviePlayer::PreloadMovie() {
  if (!movie_) return kResultNoMemory;
  int32_t preloadRam = owner_ ? owner_->preloadRam() : 0;
  // A positive setting preloads nothing, as stored movies have always been played.
  if (preloadRam <= 0) {
    // The 256 KB probe only tests that this much memory can be allocated; it is freed on return,
    // and the movie is loaded into RAM only when the test succeeds. The result is 0 either way.
    std::unique_ptr<uint8_t[]> probe(new (std::nothrow) uint8_t[kPreloadProbeBytes]);
    if (probe) movie_->loadIntoRam(0, movie_->duration());
  }
  return 0;
}

qt::Fixed MoviePlayer::FirstFrameDuration() {
  if (!movie_ || !controller_) return 0;
  // Stops playback, goes to time 0, steps one frame and measures it, then goes back; the movie is
  // left stopped at its start. The result is a Fixed count of movie time units.
  ApplyRate(0);
  qt::TimeRecord start{0, movie_->timeScale(), &movie_->timeBase()};
  action(qt::kActionGoToTime, reinterpret_cast<intptr_t>(&start));
  qt::TimeValue t0 = movie_->time();
  action(qt::kActionStep, 1);
  qt::TimeScale scale = 1;
  qt::TimeValue t1 = controller_->currentTime(scale);
  action(qt::kActionGoToTime, reinterpret_cast<intptr_t>(&start));
  return qt::Fixed(qt::rescaleTimeTo32(t1 - t0, 1 << 16, 1));
}

void MoviePlayer::CatchUpCuePoints() {
  // nextCue_ is the index of the next cue ahead when playing forward; each cue passed queues one
  // event and moves the index: forward it goes up, stopped or backward it goes down.
  const CuePointList* list = HasFlag(Active) && movie_ ? GetPlayerCueList() : nullptr;
  if (!list) return;
  const qt::TimeBase& base = movie_->timeBase();
  const qt::TimeValue now = base.time();
  const qt::Fixed rate = GetPlayerRate();
  if (rate > 0) {
    while (uint32_t(nextCue_) < list->count() &&
           CuePointList::reached(list->at(uint32_t(nextCue_)), now, base.scale())) {
      QueuePlayerEvent(kCueEvent, nextCue_, 0);
      lastCue_ = nextCue_++;
    }
  } else {
    // Stopped or backwards, a cue is passed once the time is at or before it.
    while (nextCue_ > 0 && uint32_t(nextCue_ - 1) >= list->countBeforeTime(now, base.scale(), false)) {
      QueuePlayerEvent(kCueEvent, nextCue_ - 1, 0);
      lastCue_ = --nextCue_;
    }
  }
}

void MoviePlayer::RearmCueCallback(bool rebuildForbidden) {
  // Any pending cue callback is cancelled first; a new one is set for the next cue in the playing
  // direction, and when it fires it sends due cues and arms the one after, so one callback covers
  // the whole list.
  if (!cueCallback_ || !movie_) return;
  movie_->timeBase().cancelCallBack(cueCallback_);
  if (!HasFlag(Active)) return;
  bool ownList = HasFlag(OwnCueList) || !owner_;
  // When rebuilding is forbidden and the list is the player's own, cueList_ is read directly
  // instead of through GetPlayerCueList.
  const CuePointList* list = ownList && rebuildForbidden ? cueList_.get() : GetPlayerCueList();
  if (!list) return;
  int32_t target;
  if (rate_ < 0) {
    if (nextCue_ == 0) return;
    target = list->at(uint32_t(nextCue_ - 1)).time;
  } else {
    if (uint32_t(nextCue_) >= list->count()) return;
    target = list->at(uint32_t(nextCue_)).time;
  }
  movie_->timeBase().callMeWhen(
      cueCallback_,
      [this](qt::TimeCallBack&, long) {
        CatchUpCuePoints();
        RearmCueCallback(true);
      },
      0, qt::kTriggerTimeEither, target, 1000);
}

void MoviePlayer::RearmJumpCallback() {
  if (!jumpCallback_ || !movie_) return;
  // OnJump arms this callback again first, so every jump is seen.
  movie_->timeBase().callMeWhen(
      jumpCallback_, [this](qt::TimeCallBack&, long) { OnJump(); }, 0, 0, 0, 0);
}

void MoviePlayer::OnJump() {
  RearmJumpCallback();
  // The next cue is the first at or after where the jump landed (the last at or before it when
  // playing backwards); one at the jump's own time is sent at once when playing, else on play.
  const CuePointList* list = GetPlayerCueList();
  const qt::TimeBase& base = movie_->timeBase();
  // countBeforeTime at the jump time gives the index of the next cue in the playing direction.
  nextCue_ = list ? int32_t(list->countBeforeTime(base.jumpTime(), base.scale(), rate_ < 0)) : 0;
  CatchUpCuePoints();
  RearmCueCallback(true);
}

void MoviePlayer::RearmStopCallback() {
  if (!stopCallback_ || !movie_) return;
  movie_->timeBase().cancelCallBack(stopCallback_);
  if (!HasFlag(Active)) return;
  uint32_t durationTicks = uint32_t(MovieTimeToTicks(movie_->duration()));
  // Arms only for valid bounds: start at least 0, stop after start, and stop within the duration
  // in ticks; the callback scale of 60 makes loopStop_ a tick time.
  if (uint32_t(loopStop_) > durationTicks || loopStart_ < 0 || loopStop_ <= loopStart_) return;
  movie_->timeBase().callMeWhen(
      stopCallback_, [this](qt::TimeCallBack&, long) { OnStop(); }, 0, qt::kTriggerTimeEither, loopStop_,
      kTicksPerSecond);
}

void MoviePlayer::OnStop() {
  // With Loop set, the movie goes back to loopStart_; otherwise it stops. The callback is armed
  // again in both cases.
  if (HasFlag(Loop))
    GoToTicks(loopStart_);
  else
    StopMovie();
  RearmStopCallback();
}

}  // namespace cinebox
