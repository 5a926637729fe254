#include "audio_level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sapi {
namespace {

// The loudest 16-bit sample's magnitude. Every block of sound written passes here, so the samples
// go in groups of a fixed size, each lane keeping its own lowest and highest: a loop of a fixed
// count over independent lanes is one the compiler turns into vector instructions at -O2, which
// a running minimum over a loop of unknown length is not.
int peak16(std::span<const uint8_t> bytes) {
  constexpr size_t kLanes = 16;
  const size_t samples = bytes.size() / 2;
  int16_t lowest[kLanes] = {}, highest[kLanes] = {};
  size_t i = 0;
  for (; i + kLanes <= samples; i += kLanes) {
    int16_t group[kLanes];
    std::memcpy(group, bytes.data() + 2 * i, sizeof group);
    for (size_t lane = 0; lane < kLanes; ++lane) {
      lowest[lane] = std::min(lowest[lane], group[lane]);
      highest[lane] = std::max(highest[lane], group[lane]);
    }
  }
  int low = *std::min_element(lowest, lowest + kLanes), high = *std::max_element(highest, highest + kLanes);
  for (; i < samples; ++i) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + 2 * i, sizeof sample);
    low = std::min(low, int(sample));
    high = std::max(high, int(sample));
  }
  return std::max(high, -low);
}

}  // namespace

long audioLevel(std::span<const uint8_t> bytes, const audio::WaveFormat& format) {
  int peak = 0;
  if (format.bitsPerSample == 8) {
    for (uint8_t b : bytes) peak = std::max(peak, std::abs((int(b) - 128) * 256));
  } else if constexpr (std::endian::native == std::endian::little) {
    peak = peak16(bytes);
  } else {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      peak = std::max(peak, std::abs(int(int16_t(bytes[i] | (bytes[i + 1] << 8)))));
  }
  return std::min(100L, std::lround(peak * 100.0 / 32767));
}

}  // namespace sapi
