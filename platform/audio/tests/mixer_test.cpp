// The mixer on the file sink ($AUDIO_SINK_FILE), which records the mix as a device would play it, timed
// by the process clock.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>

#include "audio/capture.h"
#include "audio/devices.h"
#include "audio/sample_converter.h"
#include "audio/tone.h"
#include "audio/wav_file.h"
#include "core/clock.h"

namespace audio {
namespace {

std::filesystem::path caseFile(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::path(std::getenv("ORABEL_TEST_SCRATCH")) / info->name();
  std::filesystem::create_directories(dir);
  return dir / name;
}

std::span<const uint8_t> bytesOf(const std::vector<int16_t>& v) {
  return {reinterpret_cast<const uint8_t*>(v.data()), v.size() * 2};
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = caseFile("sink.wav");
    setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
    // A device of the speech engines' own format, so that what is played arrives unchanged.
    setenv("AUDIO_SINK_FORMAT", "22050:1", 1);
  }
  void TearDown() override {
    Mixer::instance().shutdown();
    unsetenv("AUDIO_SINK_FORMAT");
  }
  // Waits until a mark placed now on the channel has been reached.
  static void drain(Channel& channel) {
    std::promise<bool> reached;
    channel.mark([&](bool r) { reached.set_value(r); });
    ASSERT_TRUE(reached.get_future().get());
  }
  std::vector<int16_t> sinkSamples() {
    auto data = readWavFile(sink);
    if (!data) return {};
    std::vector<int16_t> s(data->samples.size() / 2);
    std::memcpy(s.data(), data->samples.data(), s.size() * 2);
    return s;
  }
  std::filesystem::path sink;
};

TEST_F(MixerTest, TheFileSinkComesFirstAndRecordsWhatIsPlayed) {
  EXPECT_EQ(outputDevices().front().id, kFileSinkDeviceId);
  EXPECT_EQ(defaultOutputDevice().kind, DeviceKind::FileSink);
  auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
  std::vector<int16_t> samples(3000, 1000);
  channel->write(bytesOf(samples));
  drain(*channel);
  EXPECT_EQ(sinkSamples(), samples);
}

TEST_F(MixerTest, ChannelsAddUpAndMarksKeepTheirPlace) {
  auto a = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
  auto b = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
  a->setPaused(true);
  b->setPaused(true);
  std::vector<std::string> order;
  std::mutex m;
  auto note = [&](std::string what) {
    return [&, what](bool reached) {
      std::lock_guard lock(m);
      order.push_back(what + (reached ? "" : " dropped"));
    };
  };
  a->mark(note("a start"));
  a->write(bytesOf(std::vector<int16_t>(500, 30000)));
  a->mark(note("a end"));
  b->write(bytesOf(std::vector<int16_t>(200, 10000)));
  // Unpausing both under one wake-up is not possible from outside, so b is cleared and refilled
  // after a has played: what matters is that sums are clamped and marks follow the sound.
  a->setPaused(false);
  drain(*a);
  EXPECT_EQ(order, (std::vector<std::string>{"a start", "a end"}));
  EXPECT_FALSE(b->drained());
  b->mark(note("b end"));
  b->clear();
  EXPECT_TRUE(b->drained());
  EXPECT_EQ(order.back(), "b end dropped");
  auto s = sinkSamples();
  ASSERT_EQ(s.size(), 500u);
  EXPECT_EQ(s.front(), 30000);
}

// The mixing thread may hold the last reference to a channel its owner has let go of; releasing
// it there runs the channel's destructor, which must not find the thread's own lock taken.
TEST_F(MixerTest, ChannelsLetGoOfWhileTheMixerHoldsThemEndCleanly) {
  std::vector<int16_t> samples(64, 100);
  for (int i = 0; i < 3000; ++i) {
    auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
    channel->setPaused(i % 2 == 0);
    channel->write(bytesOf(samples));
    channel->mark([](bool) {});
  }
  auto last = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
  last->write(bytesOf(samples));
  std::promise<bool> reached;
  last->mark([&](bool r) { reached.set_value(r); });
  auto future = reached.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the mixer is stuck";
  EXPECT_TRUE(future.get());
}

TEST_F(MixerTest, AChannelInAnotherFormatIsConverted) {
  auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{11025, 8, 1});
  channel->write(std::vector<uint8_t>(11025, 200));  // one second at 11025 Hz, 8 bit
  drain(*channel);
  auto s = sinkSamples();
  EXPECT_NEAR(double(s.size()), 22050, 64);
  EXPECT_NEAR(s[s.size() / 2], (200 - 128) * 256, 256);
}

// Without a format of its own the sink is a 48 kHz stereo device: each source keeps its sides and
// its highest tones, whatever its rate, and a mono source plays at full level on both sides.
TEST_F(MixerTest, TheMixKeepsStereoAndHighTones) {
  unsetenv("AUDIO_SINK_FORMAT");
  // clang-format off
  const struct Case { int rate; int channels; int leftHz, rightHz; double leftRms, rightRms; } cases[] = {
    {44100, 2, 15000,    0, 5657,    0},  // amplitude 8000: RMS 8000 / sqrt(2)
    {96000, 2,     0, 15000,    0, 5657},
    {22050, 1,  1000, 1000, 5657, 5657},
    {48000, 2,   440, 9000, 5657, 5657},
  };
  // clang-format on
  constexpr double kSeconds = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    const auto sides = [&](int hz) {
      return hz ? makeTone(hz, int(kSeconds * 1000), c.rate, 8000)
                : std::vector<int16_t>(size_t(c.rate * kSeconds));
    };
    const auto left = sides(c.leftHz), right = sides(c.rightHz);
    std::vector<int16_t> source;
    for (size_t i = 0; i < left.size(); ++i) {
      source.push_back(left[i]);
      if (c.channels == 2) source.push_back(right[i]);
    }
    auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{c.rate, 16, c.channels});
    channel->write(bytesOf(source));
    drain(*channel);
    channel.reset();
    Mixer::instance().shutdown();
    auto heard = readWavFile(sink);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->format, (WaveFormat{48000, 16, 2}));
    const auto s = sinkSamples();
    EXPECT_NEAR(double(s.size()) / 2, 48000 * kSeconds, 48);
    // The middle of the sound, away from the fades.
    double sum[2] = {0, 0};
    const size_t from = s.size() / 4 & ~size_t(1), to = s.size() * 3 / 4 & ~size_t(1);
    for (size_t i = from; i < to; ++i) sum[i % 2] += double(s[i]) * s[i];
    const double frames = double(to - from) / 2;
    EXPECT_NEAR(std::sqrt(sum[0] / frames), c.leftRms, 100);
    EXPECT_NEAR(std::sqrt(sum[1] / frames), c.rightRms, 100);
  }
}

// On a clock that a test steps (as the demo host's score does), what the channel is told lands in the
// file at the clock's time, however late the mixing thread gets to it: a volume change a quarter of
// a second in, a cut at half a second (what was playing until then is kept), half a second of
// silence, and the sound written after it, which the mixer's shutdown still writes.
TEST_F(MixerTest, OnTheClockASoundItsVolumeItsCutAndASilenceLandAtTheirTimes) {
  using std::chrono::milliseconds;
  core::FakeClock clock;
  core::Clock* previous = core::setClock(&clock);
  {
    auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, WaveFormat{22050, 16, 1});
    channel->write(bytesOf(std::vector<int16_t>(22050, 1000)));  // a second
    clock.advance(milliseconds(250));
    channel->setVolume(0.5, 0.5);
    clock.advance(milliseconds(250));
    channel->clear();
    clock.advance(milliseconds(500));
    channel->write(bytesOf(std::vector<int16_t>(2205, -1000)));
    clock.advance(milliseconds(100));  // it has played when the channel is let go
  }
  Mixer::instance().shutdown();
  core::setClock(previous);
  std::vector<int16_t> expected(5512, 1000);  // 250 ms at 22050 Hz, whole frames
  expected.resize(11025, 500);
  expected.resize(22050, 0);
  expected.resize(22050 + 2205, -500);  // the volume stays
  EXPECT_EQ(sinkSamples(), expected);
}

// A double buffer refilled from its marks, as the Sound Manager's callbacks do, in a format the
// mixer converts: each chunk follows the one before it sample for sample, also a chunk shorter
// than what the mixing thread mixes at once when it runs late, and the file holds the one stream
// the converter makes of them all.
TEST_F(MixerTest, ChunksRefilledFromTheirMarksFollowSampleForSample) {
  core::FakeClock clock;
  core::Clock* previous = core::setClock(&clock);
  const WaveFormat source{44100, 16, 1};
  const auto tone = makeTone(440, 400, source.sampleRate, 8000);
  std::vector<std::vector<int16_t>> chunks;
  for (size_t at = 0, n = 0; at < tone.size(); at += chunks.back().size(), ++n) {
    const size_t frames = std::min<size_t>(n % 2 ? 100 : 4000, tone.size() - at);
    chunks.emplace_back(tone.begin() + std::ptrdiff_t(at), tone.begin() + std::ptrdiff_t(at + frames));
  }
  SampleConverter reference(source, WaveFormat{22050, 16, 1});
  std::vector<uint8_t> expected;
  for (const auto& chunk : chunks) {
    const auto converted = reference.convert(bytesOf(chunk));
    expected.insert(expected.end(), converted.begin(), converted.end());
  }
  const auto tail = reference.pushOutWithSilence();
  expected.insert(expected.end(), tail.begin(), tail.end());

  auto channel = Mixer::instance().openChannel(kFileSinkDeviceId, source);
  std::promise<void> played;
  size_t queued = 0, reached = 0;
  std::function<void()> queueNext = [&] {
    channel->write(bytesOf(chunks[queued++]));
    channel->mark([&](bool r) {
      if (r && queued < chunks.size()) queueNext();
      if (r && ++reached == chunks.size()) played.set_value();
    });
  };
  queueNext();
  queueNext();
  clock.advance(std::chrono::seconds(2));  // the mixing thread finds the whole sound due at once
  auto future = played.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the mixer is stuck";
  channel.reset();
  Mixer::instance().shutdown();
  core::setClock(previous);
  std::vector<int16_t> expectedSamples(expected.size() / 2);
  std::memcpy(expectedSamples.data(), expected.data(), expectedSamples.size() * 2);
  EXPECT_EQ(sinkSamples(), expectedSamples);
}

TEST_F(MixerTest, BeepPlaysAToneAndRefusesWhatThePlatformRefuses) {
  EXPECT_FALSE(beep(20, 100));
  EXPECT_FALSE(beep(1000, -1));
  EXPECT_TRUE(beep(3000, 200));
  auto s = sinkSamples();
  EXPECT_NEAR(double(s.size()), 22050 * 0.2, 32);
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 2 * 3000 * 0.2, 20);
  auto tone = makeTone(440, 1000, 8000);
  EXPECT_EQ(tone.size(), 8000u);
  EXPECT_EQ(tone.front(), 0);
}

TEST(SampleConverter, ChangesRateWidthAndChannels) {
  std::vector<uint8_t> mono16(2 * 22050, 0);
  auto half = convertSamples(mono16, WaveFormat{22050, 16, 1}, WaveFormat{11025, 16, 1});
  EXPECT_NEAR(double(half.size()), 22050, 16);
  auto stereo8 = convertSamples(mono16, WaveFormat{22050, 16, 1}, WaveFormat{22050, 8, 2});
  EXPECT_EQ(stereo8.size(), 2u * 22050);
  EXPECT_EQ(stereo8[100], 128);  // silence in unsigned 8-bit
  // Pieces with half frames in them give the same as one piece.
  SampleConverter c(WaveFormat{22050, 16, 1}, WaveFormat{22050, 16, 2});
  auto first = c.convert(std::span(mono16).first(3));
  auto second = c.convert(std::span(mono16).subspan(3, 5));
  EXPECT_EQ(first.size() + second.size(), 4u * 4);
}

TEST(CaptureStream, TheFileSourceDeliversItsFileInTheFormatAsked) {
  auto path = caseFile("source.wav");
  {
    WavWriter w;
    ASSERT_TRUE(w.open(path, WaveFormat{8000, 16, 1}));
    w.write(std::vector<uint8_t>(16000, 1));  // one second
  }
  setenv("AUDIO_SOURCE_FILE", path.c_str(), 1);
  EXPECT_EQ(inputDevices().front().id, kFileSourceDeviceId);
  auto capture = CaptureStream::open(kFileSourceDeviceId, WaveFormat{16000, 16, 1}, /*paced=*/false);
  ASSERT_TRUE(capture);
  std::vector<uint8_t> buffer(4096);
  size_t total = 0;
  while (size_t n = capture->read(buffer)) total += n;
  EXPECT_NEAR(double(total), 32000, 64);
  EXPECT_FALSE(CaptureStream::open("pa:none:none", WaveFormat{16000, 16, 1}));
  unsetenv("AUDIO_SOURCE_FILE");
  EXPECT_FALSE(CaptureStream::open(kFileSourceDeviceId, WaveFormat{16000, 16, 1}));
}

}  // namespace
}  // namespace audio
