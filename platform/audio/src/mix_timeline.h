// Where a device's mix stands in time, counted in frames of the device's rate.
//
// An output that paces itself (a sound card, the null output) takes the mix as it plays it: "now"
// is simply what has been mixed. The file sink has no card to pace it, so it follows the process
// clock (core::clock(), which a test or the demo host may step): "now" is the clock's time since
// the sink began, and the mix is written up to it and no further. What a channel is told is placed
// at the now of the call, so a cut, a volume change or a sound after a pause lands where a device
// would have played it, however late the mixing thread runs.
//
// While no channel is open the clock is not followed; when another clock is installed, or the time
// steps back, the line goes on from where it stood. Not thread-safe: used under the mixer's lock.
#pragma once

#include <cstdint>

namespace core {
class Clock;
}

namespace audio {

class MixTimeline {
 public:
  MixTimeline(int sampleRate, bool followsClock) : rate_(sampleRate), followsClock_(followsClock) {}

  bool followsClock() const { return followsClock_; }
  // Frames mixed so far.
  int64_t mixed() const { return mixed_; }
  // The position of this moment: never behind what is mixed, nor behind an earlier answer.
  int64_t now();
  // Frames the clock says are due and not yet mixed (none for an output that paces itself).
  int64_t due() { return now() - mixed_; }
  void advance(int64_t frames) { mixed_ += frames; }
  // No channel is open: the next reading starts from where the line stands.
  void hold() { held_ = true; }

 private:
  int rate_;
  bool followsClock_;
  int64_t mixed_ = 0;
  int64_t last_ = 0;  // the last answer of now()
  // The clock reading that position base_ stands for.
  const core::Clock* clock_ = nullptr;
  int64_t baseMs_ = 0;
  int64_t base_ = 0;
  bool held_ = true;
};

}  // namespace audio
