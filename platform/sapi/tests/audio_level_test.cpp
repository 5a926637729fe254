// The level a voice reports for a block of sound: the loudest sample, wherever it lies in the block
// (the first samples, the last ones past a whole group of lanes, a block shorter than a group)
// and whichever its sign.
#include "audio_level.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sapi {
namespace {

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());  // no null pointers
  return bytes;
}

// `count` samples of quiet (100) with `loud` at `at`.
std::vector<int16_t> quietWith(size_t count, size_t at, int16_t loud) {
  std::vector<int16_t> samples(count, 100);
  samples[at] = loud;
  return samples;
}

TEST(AudioLevel, IsTheLoudestSampleWhereverItLies) {
  const audio::WaveFormat mono16{22050, 16, 1};
  // clang-format off
  struct Case { const char* name; std::vector<int16_t> samples; long level; };
  const Case cases[] = {
      {"silence",                       std::vector<int16_t>(100, 0),   0},
      {"nothing",                       {},                             0},
      {"loudest first",                 quietWith(100, 0, 16384),       50},
      {"loudest in the last group",     quietWith(100, 95, 16384),      50},
      {"loudest after the last group",  quietWith(100, 97, 16384),      50},
      {"loudest below zero",            quietWith(100, 40, -16384),     50},
      {"full scale below zero",         quietWith(100, 3, -32768),      100},
      {"full scale above zero",         quietWith(100, 60, 32767),      100},
      {"a block shorter than a group",  quietWith(5, 4, -8192),         25},
      {"one sample",                    {-32767},                       100},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(audioLevel(bytesOf(c.samples), mono16), c.level);
  }
}

TEST(AudioLevel, EightBitSamplesCountFromTheirMiddle) {
  const audio::WaveFormat mono8{11025, 8, 1};
  EXPECT_EQ(audioLevel(std::vector<uint8_t>(50, 128), mono8), 0);
  EXPECT_EQ(audioLevel(std::vector<uint8_t>{128, 128, 0, 128}, mono8), 100);
  EXPECT_EQ(audioLevel(std::vector<uint8_t>{128, 192, 128}, mono8), 50);
}

}  // namespace
}  // namespace sapi
