#include "core/beep.h"

#include "core/seam.h"

#include <mutex>
#include <thread>
#include <utility>

namespace core {
namespace {

struct BeepOutput {
  std::mutex mutex;
  std::function<void(uint32_t, uint32_t)> play;
};

BeepOutput& output() {
  static BeepOutput out;
  return out;
}

Seam<Beeper, SystemBeeper>& seam() {
  static Seam<Beeper, SystemBeeper> instance;
  return instance;
}

}  // namespace

void setBeepOutput(std::function<void(uint32_t, uint32_t)> play) {
  std::lock_guard lock(output().mutex);
  output().play = std::move(play);
}

void SystemBeeper::beep(uint32_t frequencyHz, uint32_t durationMs) {
  std::function<void(uint32_t, uint32_t)> play;
  {
    std::lock_guard lock(output().mutex);
    play = output().play;
  }
  if (play) {
    play(frequencyHz, durationMs);
    return;
  }
  // No sound device: callers still count on the tone taking its time (beep patterns pace on it).
  std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

Beeper& beeper() {
  return seam().get();
}

Beeper* setBeeper(Beeper* replacement) {
  return seam().install(replacement);
}

}  // namespace core
