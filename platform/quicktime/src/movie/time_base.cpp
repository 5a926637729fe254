/*
 * Keeps a movie clock whose time is derived rather than stored. It holds a start time and the
 * steady-clock millisecond at which it was taken, adds the elapsed milliseconds times the rate,
 * and clamps the result to 0 through end_. Each change of rate, end or scale first folds the
 * elapsed time into the start, so the clock does not jump. Callbacks are owned by the base.
 * service and serviceInterruptTime compare each armed callback with the time the clock had at the
 * last service of its kind, held in two cursors: ordinary and interrupt.
 */
#include "quicktime/time_base.h"

#include <algorithm>
#include <utility>

#include "core/clock.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

int64_t nowMs() {
  return core::clock().steady().count();
}

}  // namespace

// A scale of zero or less falls back to 600 units a second.
TimeBase::TimeBase(TimeScale scale) : scale_(scale > 0 ? scale : 600), startClockMs_(nowMs()) {}

TimeBase::~TimeBase() = default;

void TimeBase::setScale(TimeScale scale) {
  if (scale <= 0) return;
  // Every stored time is converted from the old scale to the new one before scale_ changes,
  // because each conversion reads scale_. For example, 1200 units at scale 600 (2 s) become 2000
  // at scale 1000. An unbounded end stays INT64_MAX.
  TimeValue now = time();
  startTime_ = rescaleTime(now, scale, scale_);
  if (end_ != INT64_MAX) end_ = rescaleTime(end_, scale, scale_);
  jumpTime_ = rescaleTime(jumpTime_, scale, scale_);
  for (Cursor& cursor : cursors_) cursor.lastServiced = rescaleTime(cursor.lastServiced, scale, scale_);
  scale_ = scale;
  startClockMs_ = nowMs();
}

TimeValue TimeBase::time() const {
  int64_t elapsed = nowMs() - startClockMs_;
  // rate_ is Fixed, so the divisor takes out both milliseconds and kFixed1. For example, 1500 ms
  // at scale 600 moves 900 units at rate kFixed1, and 450 at half rate.
  const TimeValue moved = rescaleTime(elapsed, int64_t(rate_) * scale_, int64_t(1000) * kFixed1);
  // The clamp stops a backward clock at 0 and a forward one at end_.
  return std::clamp<TimeValue>(addTimes(startTime_, moved), 0, end_);
}

TimeValue TimeBase::timeIn(TimeScale scale) const {
  return rescaleTime(time(), scale, scale_);
}

// Folds the time elapsed so far into startTime_, so a later change applies only from this moment
// on.
void TimeBase::restartFromNow() {
  startTime_ = time();
  startClockMs_ = nowMs();
}

void TimeBase::setTime(TimeValue time) {
  startTime_ = std::clamp<TimeValue>(time, 0, end_);
  startClockMs_ = nowMs();
  jumpTime_ = startTime_;
  // A jump resets both cursors to the new time and marks them jumped. Time callbacks then do not
  // count the skipped range as crossed, and jump callbacks fire at the next service.
  for (Cursor& cursor : cursors_) cursor = {startTime_, true};
}

void TimeBase::setRate(Fixed rate) {
  // The time run so far is measured at the old rate before the new rate takes over.
  restartFromNow();
  rate_ = rate;
}

void TimeBase::setEnd(TimeValue end) {
  restartFromNow();
  end_ = std::max<TimeValue>(end, 0);
  // A start beyond the new end is pulled back to it.
  startTime_ = std::min(startTime_, end_);
}

bool TimeBase::atEnd() const {
  TimeValue now = time();
  // At rate zero the clock is never at its end.
  return (rate_ > 0 && now >= end_) || (rate_ < 0 && now <= 0);
}

TimeCallBack* TimeBase::newCallBack(int type) {
  // The interrupt bit only qualifies a kind; any kind other than time or jump gets nullptr.
  int kind = type & ~kCallBackAtInterrupt;
  if (kind != kCallBackAtTime && kind != kCallBackAtTimeJump) return nullptr;
  callBacks_.push_back(std::unique_ptr<TimeCallBack>(new TimeCallBack(*this, type)));
  return callBacks_.back().get();
}

bool TimeBase::owns(const TimeCallBack* callBack) const {
  return std::any_of(callBacks_.begin(), callBacks_.end(), [&](auto& own) { return own.get() == callBack; });
}

MovieError TimeBase::callMeWhen(TimeCallBack* callBack, TimeCallBack::Proc proc, long refCon, int flags,
                                TimeValue time, TimeScale scale) {
  // Only time callbacks need a positive scale; a jump callback gets scale 1.
  if (!owns(callBack) || !proc || (callBack->type() == kCallBackAtTime && scale <= 0)) return kParamErr;
  callBack->proc_ = std::move(proc);
  callBack->refCon_ = refCon;
  callBack->flags_ = flags;
  callBack->target_ = time;
  callBack->targetScale_ = scale > 0 ? scale : 1;
  callBack->armed_ = true;
  return kNoErr;
}

void TimeBase::cancelCallBack(TimeCallBack* callBack) {
  if (owns(callBack)) callBack->armed_ = false;
}

void TimeBase::disposeCallBack(TimeCallBack* callBack) {
  std::erase_if(callBacks_, [&](auto& own) { return own.get() == callBack; });
}

bool TimeBase::crossed(const TimeCallBack& callBack, TimeValue from, TimeValue to) const {
  // Compare target / targetScale with times / scale_ exactly.
  __int128 target = __int128(callBack.target_) * scale_;
  // Cross-multiplying in 128 bits compares the target with the times exactly, with no rounding and
  // no overflow. Forward the window is (from, to], backward [to, from). For example, target 1 at
  // scale 2 against scale_ 600, from 200 to 400: 600 > 400 and 600 <= 800, so the callback fires.
  __int128 a = __int128(from) * callBack.targetScale_, b = __int128(to) * callBack.targetScale_;
  if (to > from) return (callBack.flags_ & kTriggerTimeForward) && target > a && target <= b;
  if (to < from) return (callBack.flags_ & kTriggerTimeBackward) && target < a && target >= b;
  return false;
}

void TimeBase::service() {
  fireDue(false);
}

void TimeBase::serviceInterruptTime() {
  // Nothing is serviced at interrupt time while the clock is stopped.
  if (rate_ != 0) fireDue(true);
}

void TimeBase::fireDue(bool interruptOnly) {
  TimeValue now = time();
  // The cursors are copied before they advance. An interrupt-only pass advances just cursor 1, so
  // ordinary callbacks still measure from the last full service.
  Cursor from[2] = {cursors_[0], cursors_[1]};
  for (int kind = interruptOnly ? 1 : 0; kind < 2; ++kind) cursors_[kind] = {now, false};
  std::vector<TimeCallBack*> due;
  for (auto& callBack : callBacks_) {
    if (!callBack->armed_ || (interruptOnly && !callBack->atInterrupt())) continue;
    const Cursor& cursor = from[callBack->atInterrupt() ? 1 : 0];
    if (callBack->type() == kCallBackAtTimeJump ? cursor.jumped
                                                : crossed(*callBack, cursor.lastServiced, now))
      due.push_back(callBack.get());
  }
  // A callback may dispose or re-arm others (or itself): check each before firing.
  for (TimeCallBack* callBack : due) {
    // Each callback is disarmed before it runs, so it fires once unless it re-arms itself. The
    // proc is copied so it outlives a re-arm or dispose made from inside the call.
    if (!owns(callBack) || !callBack->armed_) continue;
    callBack->armed_ = false;
    auto proc = callBack->proc_;
    proc(*callBack, callBack->refCon_);
  }
}

}  // namespace qt
