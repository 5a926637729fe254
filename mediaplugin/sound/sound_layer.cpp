// What the mixer asks of QuickTime as a whole: whether its sound can be started, and the output level.
#include <algorithm>
#include <atomic>

#include "quicktime/qtml.h"
#include "sound/sound_mixer.h"

namespace cinebox {
namespace {

constexpr std::uint16_t kUndetermined = 0xFFFF;
constexpr std::int32_t kLevelCap = 255;

// Library-wide: 1 available, 0 not, kUndetermined until asked.
std::atomic<std::uint16_t> soundAvailableCache{kUndetermined};

}  // namespace

bool SoundMixer::soundAvailable() {
  if (soundAvailableCache.load() == kUndetermined)
    soundAvailableCache.store(qt::initializeQTML(0) == qt::kNoErr ? 1 : 0);
  return soundAvailableCache.load() == 1;
}

void SoundMixer::releaseSoundLayer() {
  if (soundAvailableCache.load() == 1) {
    qt::terminateQTML();
    soundAvailableCache.store(kUndetermined);
  }
}

std::uint32_t SoundMixer::outputLevel() {
  std::int32_t level = 0;
  qt::getSoundOutputLevel(&level);
  const auto capped = std::uint32_t(std::clamp(level, 0, kLevelCap));
  return capped * 0x01010101u;
}

void SoundMixer::setOutputLevel(int level) {
  qt::setSoundOutputLevel(level);
}

}  // namespace cinebox
