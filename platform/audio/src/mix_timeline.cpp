/*
 * Gives a mix timeline's current position in frames, never moving backward.
 */
#include "mix_timeline.h"

#include <algorithm>

#include "core/clock.h"

namespace audio {

int64_t MixTimeline::now() {
  if (!followsClock_) return last_ = std::max(last_, mixed_);
  const core::SteadyReading reading = core::readSteady();
  const int64_t ms = reading.ms.count();
  if (held_ || reading.clock != clock_ || ms < baseMs_) {
    clock_ = reading.clock;
    baseMs_ = ms;
    base_ = std::max(last_, mixed_);
    held_ = false;
  }
  // Example: 250 ms after a rebase at 48000 Hz, the line stands 12000 frames past base_.
  last_ = std::max({last_, mixed_, base_ + (ms - baseMs_) * rate_ / 1000});
  return last_;
}

}  // namespace audio
