#include "audio_level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sapi {
namespace {

// The lowest and highest of the samples from `i` on, folded into `low` and `high`.
void foldRest(std::span<const uint8_t> bytes, size_t i, int& low, int& high) {
  for (; i < bytes.size() / 2; ++i) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + 2 * i, sizeof sample);
    low = std::min(low, int(sample));
    high = std::max(high, int(sample));
  }
}

#if defined(__SSE2__)

// The loudest 16-bit sample's magnitude. Every block of sound written passes here: eight samples
// at a time go through one minimum and one maximum instruction.
int peak16(std::span<const uint8_t> bytes) {
  constexpr size_t kLanes = 8;
  __m128i lowest = _mm_setzero_si128(), highest = _mm_setzero_si128();
  size_t i = 0;
  for (; i + kLanes <= bytes.size() / 2; i += kLanes) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 2 * i));
    lowest = _mm_min_epi16(lowest, group);
    highest = _mm_max_epi16(highest, group);
  }
  int16_t lows[kLanes], highs[kLanes];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), lowest);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), highest);
  int low = *std::min_element(lows, lows + kLanes), high = *std::max_element(highs, highs + kLanes);
  foldRest(bytes, i, low, high);
  return std::max(high, -low);
}

#else

// The loudest 16-bit sample's magnitude. The samples go in groups of a fixed size, each lane
// keeping its own lowest and highest, a loop the compiler may turn into vector instructions.
int peak16(std::span<const uint8_t> bytes) {
  constexpr size_t kLanes = 16;
  int16_t lowest[kLanes] = {}, highest[kLanes] = {};
  size_t i = 0;
  for (; i + kLanes <= bytes.size() / 2; i += kLanes) {
    int16_t group[kLanes];
    std::memcpy(group, bytes.data() + 2 * i, sizeof group);
    for (size_t lane = 0; lane < kLanes; ++lane) {
      lowest[lane] = std::min(lowest[lane], group[lane]);
      highest[lane] = std::max(highest[lane], group[lane]);
    }
  }
  int low = *std::min_element(lowest, lowest + kLanes), high = *std::max_element(highest, highest + kLanes);
  foldRest(bytes, i, low, high);
  return std::max(high, -low);
}

#endif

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
