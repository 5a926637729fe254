// Movie sound on the audio file sink: it plays only forward at rate 1 with the sound on.
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "core/clock.h"
#include "movie_test_support.h"

namespace qt {
namespace {

using namespace std::chrono_literals;

// Seconds of sound that reached the sink once it stopped growing.
double secondsInSink(const std::filesystem::path& sink) {
  uint64_t previous = UINT64_MAX;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(40ms);
    auto info = audio::readWavHeader(sink);
    uint64_t now = info ? info->dataSize : 0;
    if (now == previous) return info ? double(now) / info->format.bytesPerSecond() : 0;
    previous = now;
  }
  return -1;
}

TEST(QtMovieSound, PlaysOnlyForwardAtRateOneWithTheSoundOn) {
  const struct {
    double rate;
    int16_t volume;
    bool heard;
  } rows[] = {{1.0, 256, true}, {2.0, 256, false}, {-1.0, 256, false}, {1.0, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "rate " << row.rate << " volume " << row.volume);
    auto sink = testmain::scratch("movie_sound.wav");
    std::filesystem::remove(sink);
    setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
    core::FakeClock clock;
    core::Clock* previous = core::setClock(&clock);
    {
      auto movie = qt::testing::openTestMovie("bars.mov");  // 3 s, with sound
      ASSERT_TRUE(movie);
      movie->setActive(true);
      movie->setVolume(row.volume);
      movie->setTime(row.rate < 0 ? 1200 : 0);
      movie->setRate(x2Fix(row.rate));
      for (int tick = 0; tick < 60; ++tick) {  // one second
        clock.advance(1000ms / 60);
        movie->task();
      }
      const double played = secondsInSink(sink);
      if (row.heard) {
        EXPECT_GT(played, 0.9);  // a second and the little queued ahead
        EXPECT_LT(played, 1.6);
      } else {
        EXPECT_LE(played, 0.0);
      }
    }
    core::setClock(previous);
    audio::Mixer::instance().shutdown();
  }
}

}  // namespace
}  // namespace qt
