// Movie sound on the audio file sink: it plays only forward at rate 1 with the sound on, at the
// movie's volume, as much sound as the movie plays, from the movie's time.
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "core/clock.h"
#include "movie_test_support.h"

namespace qt {
namespace {

using namespace std::chrono_literals;

double secondsOf(const std::optional<audio::WavData>& wav) {
  return wav ? double(wav->samples.size()) / wav->format.bytesPerSecond() : -1;
}

struct Play {
  const char* file;
  double rate = 1.0;
  int16_t volume = 256;
  int ticks = 60;  // 1/60 s each
  TimeValue start = 0;
};

// Plays the movie on a fake clock, tasking it every tick, then closes it and returns what reached
// the sink, which follows that clock.
std::optional<audio::WavData> playIntoSink(const Play& play) {
  auto sink = testmain::scratch("movie_sound.wav");
  std::filesystem::remove(sink);
  setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
  core::FakeClock clock;
  core::Clock* previous = core::setClock(&clock);
  {
    auto movie = qt::testing::openTestMovie(play.file);
    EXPECT_TRUE(movie);
    if (movie) {
      movie->setActive(true);
      movie->setVolume(play.volume);
      movie->setTime(play.start);
      movie->setRate(x2Fix(play.rate));
      for (int tick = 1; tick <= play.ticks; ++tick) {
        clock.advance(std::chrono::milliseconds(tick * 1000 / 60 - (tick - 1) * 1000 / 60));
        movie->task();
      }
    }
  }
  audio::Mixer::instance().shutdown();  // writes what was playing when the movie closed
  core::setClock(previous);
  return audio::readWavFile(sink);
}

std::vector<int16_t> samplesOf(const audio::WavData& wav) {
  std::vector<int16_t> samples(wav.samples.size() / 2);
  std::memcpy(samples.data(), wav.samples.data(), samples.size() * 2);
  return samples;
}

int peakOf(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i)
    peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

TEST(QtMovieSound, PlaysOnlyForwardAtRateOneWithTheSoundOn) {
  // clang-format off
  const struct { double rate; int16_t volume; bool heard; } rows[] = {
    {1.0, 256, true}, {2.0, 256, false}, {-1.0, 256, false}, {1.0, 0, false},
  };
  // clang-format on
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "rate " << row.rate << " volume " << row.volume);
    const double played =
        secondsOf(playIntoSink({"bars.mov", row.rate, row.volume, 60, row.rate < 0 ? 1200 : 0}));
    if (row.heard) {
      EXPECT_GT(played, 0.9);  // a second and the little queued ahead
      EXPECT_LT(played, 1.6);
    } else {
      EXPECT_LE(played, 0.0);
    }
  }
}

// A sound-only movie keeps its four seconds in one chunk: reading far ahead must not count as a
// jump, so three seconds of play send three seconds of sound (and what is queued ahead), once.
TEST(QtMovieSound, OneLargeChunkPlaysOnce) {
  const double played = secondsOf(playIntoSink({"sound_only.mov", 1.0, 256, 180}));
  EXPECT_GT(played, 2.9);
  EXPECT_LT(played, 3.6);
}

// The sound starts with the movie, not at the first tasking a tick later: a second of play sends the
// movie's whole second of sound.
TEST(QtMovieSound, SoundStartsAtTheTimePlayBegan) {
  const auto played = playIntoSink({"one_second.mov", 1.0, 256, 60});
  ASSERT_TRUE(played);
  EXPECT_NEAR(secondsOf(played), 1.0, 0.002);
}

// The volume is a level: 128 gives half the amplitude of 256, 64 a quarter.
TEST(QtMovieSound, VolumeScalesTheAmplitude) {
  auto full = playIntoSink({"bars.mov", 1.0, 256, 30});
  ASSERT_TRUE(full);
  const int fullPeak = peakOf(samplesOf(*full), 0, SIZE_MAX);
  ASSERT_GT(fullPeak, 4000);  // the tone is a quarter of full scale
  for (int16_t volume : {128, 64}) {
    SCOPED_TRACE(volume);
    auto quieter = playIntoSink({"bars.mov", 1.0, volume, 30});
    ASSERT_TRUE(quieter);
    EXPECT_NEAR(double(peakOf(samplesOf(*quieter), 0, SIZE_MAX)) / fullPeak, volume / 256.0, 0.01);
  }
}

// AAC sound starts at the movie's time at full level: the packet before the first one heard is
// decoded first (its priming), then dropped, so the sound does not fade in from a cold decoder.
TEST(QtMovieSound, CompressedSoundStartsAtFullLevel) {
  auto played = playIntoSink({"h264.mp4", 1.0, 256, 30});
  ASSERT_TRUE(played);
  const auto samples = samplesOf(*played);
  const size_t perMs = size_t(played->format.sampleRate / 1000 * played->format.channels);
  const int steady = peakOf(samples, 200 * perMs, 400 * perMs);
  ASSERT_GT(steady, 4000);
  EXPECT_GT(peakOf(samples, 0, 5 * perMs), steady * 8 / 10);
}

}  // namespace
}  // namespace qt
