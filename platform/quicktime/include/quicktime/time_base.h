// A movie's clock: its time moves at `rate` on core::clock(). Callbacks armed on it fire when the
// time base is serviced (movie task, controller idle or draw, null events) on the calling thread,
// and may re-arm, cancel or dispose callbacks from inside. While the base runs, callbacks that may
// run at interrupt time need no task: they also fire at any controller call, as QuickTime's timer
// would fire them between the host's tasks (a movie without a picture may never be tasked).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "quicktime/movie_types.h"

namespace qt {

// Callback types; the high bit: may run at interrupt time.
inline constexpr int kCallBackAtTime = 1;
inline constexpr int kCallBackAtTimeJump = 3;
inline constexpr int kCallBackAtInterrupt = 0x8000;
// CallMeWhen flags for at-time callbacks.
inline constexpr int kTriggerTimeForward = 1;
inline constexpr int kTriggerTimeBackward = 2;
inline constexpr int kTriggerTimeEither = 3;

class TimeBase;

class TimeCallBack {
 public:
  using Proc = std::function<void(TimeCallBack&, long refCon)>;
  int type() const { return type_ & ~kCallBackAtInterrupt; }
  bool atInterrupt() const { return type_ & kCallBackAtInterrupt; }
  bool armed() const { return armed_; }
  TimeBase& timeBase() const { return base_; }

 private:
  friend class TimeBase;
  TimeCallBack(TimeBase& base, int type) : base_(base), type_(type) {}
  TimeBase& base_;
  int type_;
  bool armed_ = false;
  Proc proc_;
  long refCon_ = 0;
  int flags_ = 0;
  TimeValue target_ = 0;
  TimeScale targetScale_ = 1;
};

class TimeBase {
 public:
  explicit TimeBase(TimeScale scale);
  ~TimeBase();
  TimeBase(const TimeBase&) = delete;
  TimeBase& operator=(const TimeBase&) = delete;

  TimeScale scale() const { return scale_; }
  void setScale(TimeScale scale);
  // Current time in the base's own scale, clamped to [0, end].
  TimeValue time() const;
  TimeValue timeIn(TimeScale scale) const;
  void setTime(TimeValue time);  // a jump
  // Where the last jump landed (0 before any), in the base's scale.
  TimeValue jumpTime() const { return jumpTime_; }
  Fixed rate() const { return rate_; }
  void setRate(Fixed rate);
  void setEnd(TimeValue end);
  TimeValue end() const { return end_; }
  bool atEnd() const;

  TimeCallBack* newCallBack(int type);
  // Arms `callBack`; at-time callbacks fire once when the time passes (time, scale) in a direction
  // that `flags` allows; time-jump callbacks fire after the next jump.
  MovieError callMeWhen(TimeCallBack* callBack, TimeCallBack::Proc proc, long refCon, int flags,
                        TimeValue time, TimeScale scale);
  void cancelCallBack(TimeCallBack* callBack);
  void disposeCallBack(TimeCallBack* callBack);

  // Fires the callbacks whose moment has come since the last service.
  void service();
  // Fires only the due callbacks that may run at interrupt time; nothing while the base stands.
  void serviceInterruptTime();

 private:
  void restartFromNow();
  bool owns(const TimeCallBack* callBack) const;
  bool crossed(const TimeCallBack& callBack, TimeValue from, TimeValue to) const;

  TimeScale scale_;
  Fixed rate_ = 0;
  TimeValue startTime_ = 0;
  int64_t startClockMs_ = 0;
  TimeValue end_ = INT64_MAX;
  TimeValue jumpTime_ = 0;
  void fireDue(bool interruptOnly);
  // Interrupt-time callbacks may be serviced more often than the others: each kind keeps its own
  // place, so servicing one kind never skips a moment of the other.
  struct Cursor {
    TimeValue lastServiced = 0;
    bool jumped = false;
  };
  Cursor cursors_[2];  // task time, interrupt time
  std::vector<std::unique_ptr<TimeCallBack>> callBacks_;
};

}  // namespace qt
