// The Sound Manager on the audio file sink, which takes the mix as fast as it comes.
#include "quicktime/sound_manager.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "audio/wav_file.h"
#include "core/clock.h"
#include "sound_samples.h"

namespace qt {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRate22k = 22050u << 16;

std::vector<uint8_t> samples16(size_t frames, int16_t value) {
  std::vector<uint8_t> bytes(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    bytes[2 * i] = uint8_t(value & 0xFF);
    bytes[2 * i + 1] = uint8_t((value >> 8) & 0xFF);
  }
  return bytes;
}

ExtSoundHeader header(const std::vector<uint8_t>& bytes, uint16_t bits = 16, uint32_t channels = 1,
                      uint32_t rate = kRate22k) {
  ExtSoundHeader h;
  h.samplePtr = bytes.data();
  h.numChannels = channels;
  h.sampleRate = rate;
  h.sampleSize = bits;
  h.numFrames = uint32_t(bytes.size() / (bits / 8 * channels));
  return h;
}

// What the callback routine saw, shared with the test thread.
struct Callbacks {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<int16_t> slots;
  std::vector<std::thread::id> threads;
  std::vector<uint64_t> sinkBytes;  // sample bytes in the sink when each callback ran
  std::filesystem::path sink;

  bool waitFor(size_t count) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 60s, [&] { return slots.size() >= count; });
  }
};

void routine(SndChannel* chan, SndCommand* cmd) {
  auto& cb = *reinterpret_cast<Callbacks*>(chan->userInfo);
  auto info = audio::readWavHeader(cb.sink);
  std::lock_guard lock(cb.mutex);
  cb.slots.push_back(cmd->param1);
  cb.threads.push_back(std::this_thread::get_id());
  cb.sinkBytes.push_back(info ? info->dataSize : 0);
  cb.cv.notify_all();
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks.sink = testmain::scratch("sink.wav");
    setenv("AUDIO_SINK_FILE", callbacks.sink.c_str(), 1);
    // A mono 22,050 Hz device, so that the sounds queued arrive in it byte for byte.
    setenv("AUDIO_SINK_FORMAT", "22050:1", 1);
    clearSoundTranscript();
    ASSERT_EQ(sndNewChannel(&chan, kSampledSynth, kInitStereo, routine), kNoErr);
    chan->userInfo = reinterpret_cast<intptr_t>(&callbacks);
  }
  void TearDown() override {
    if (chan) sndDisposeChannel(chan, 1);
    setSoundOutputLevel(kUnityVolume);
    closeSoundOutput();
    unsetenv("AUDIO_SINK_FORMAT");
  }

  void play(const ExtSoundHeader& h, int16_t slot) {
    SndCommand buffer{kBufferCmd, 0, reinterpret_cast<intptr_t>(&h)};
    SndCommand callback{kCallBackCmd, slot, 0};
    EXPECT_EQ(sndDoCommand(chan, &buffer, 0), kNoErr);
    EXPECT_EQ(sndDoCommand(chan, &callback, 0), kNoErr);
  }
  OSErr immediate(uint16_t cmd, intptr_t param2 = 0) {
    SndCommand c{cmd, 0, param2};
    return sndDoImmediate(chan, &c);
  }
  bool busy() {
    SCStatus status;
    EXPECT_EQ(sndChannelStatus(chan, sizeof status, &status), kNoErr);
    return status.channelBusy;
  }
  std::vector<uint8_t> sinkBytes() {
    auto data = audio::readWavFile(callbacks.sink);
    return data ? data->samples : std::vector<uint8_t>{};
  }
  // The sink's 16-bit samples without the silence the sink writes between two sounds (the sounds
  // played here hold no zero sample).
  std::vector<uint8_t> sinkSound() {
    std::vector<uint8_t> sound, bytes = sinkBytes();
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      if (bytes[i] || bytes[i + 1]) sound.insert(sound.end(), {bytes[i], bytes[i + 1]});
    return sound;
  }

  Callbacks callbacks;
  SndChannel* chan = nullptr;
};

TEST_F(SoundManagerTest, CallbacksFollowTheirSoundOnTheMixingThreadInOrder) {
  auto first = samples16(3000, 1000), second = samples16(2000, -1000);
  auto h1 = header(first), h2 = header(second);
  std::mutex observedMutex;
  std::vector<std::string> observed;
  setSoundCallObserver([&](const SoundCall& call) {
    std::lock_guard lock(observedMutex);
    observed.push_back(call.what);
  });
  ASSERT_EQ(immediate(kPauseCmd), kNoErr);  // so both are queued before the first callback
  play(h1, 0);
  play(h2, 1);
  ASSERT_EQ(immediate(kResumeCmd), kNoErr);
  ASSERT_TRUE(callbacks.waitFor(2));

  EXPECT_EQ(callbacks.slots, (std::vector<int16_t>{0, 1}));
  for (auto id : callbacks.threads) EXPECT_NE(id, std::this_thread::get_id());
  // Each callback comes once its chunk's sound has gone to the output.
  EXPECT_GE(callbacks.sinkBytes[0], first.size());
  EXPECT_GE(callbacks.sinkBytes[1], first.size() + second.size());
  auto both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(sinkBytes(), both);

  std::vector<std::pair<std::string, uint16_t>> calls;
  for (const auto& c : soundTranscript()) calls.emplace_back(c.what, c.command.cmd);
  std::vector<std::pair<std::string, uint16_t>> expected = {
      {"sndNewChannel", 0},           {"sndDoImmediate", kPauseCmd}, {"sndDoCommand", kBufferCmd},
      {"sndDoCommand", kCallBackCmd}, {"sndDoCommand", kBufferCmd},  {"sndDoCommand", kCallBackCmd},
      {"sndDoImmediate", kResumeCmd}, {"callBack", kCallBackCmd},    {"callBack", kCallBackCmd}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(soundTranscript()[2].frames, 3000u);
  setSoundCallObserver({});
  std::lock_guard lock(observedMutex);
  EXPECT_EQ(observed.size(), expected.size() - 1);  // the observer came after the channel was made
}

TEST_F(SoundManagerTest, FlushAndQuietDropQueuedSoundAndItsCallbacks) {
  for (uint16_t drop : {kFlushCmd, kQuietCmd}) {
    SCOPED_TRACE(drop);
    callbacks.slots.clear();
    auto dropped = samples16(4000, 5000), kept = samples16(500, 7);
    auto hd = header(dropped), hk = header(kept);
    ASSERT_EQ(immediate(kPauseCmd), kNoErr);
    play(hd, 0);
    play(hd, 1);
    EXPECT_TRUE(busy());
    EXPECT_EQ(immediate(drop), kNoErr);
    EXPECT_FALSE(busy());
    ASSERT_EQ(immediate(kResumeCmd), kNoErr);
    play(hk, 5);
    ASSERT_TRUE(callbacks.waitFor(1));
    EXPECT_EQ(callbacks.slots, std::vector<int16_t>{5});
  }
  // Only the sound played after each drop reached the output.
  auto kept = samples16(500, 7);
  auto twice = kept;
  twice.insert(twice.end(), kept.begin(), kept.end());
  EXPECT_EQ(sinkSound(), twice);
}

TEST_F(SoundManagerTest, ADisposedChannelRunsNoMoreCallbacks) {
  auto paused = samples16(1000, 1);
  auto h = header(paused);
  ASSERT_EQ(immediate(kPauseCmd), kNoErr);
  play(h, 0);
  EXPECT_EQ(sndDisposeChannel(chan, 1), kNoErr);
  chan = nullptr;
  // A longer sound on a new channel plays to its callback: had the disposed channel's queue gone
  // on playing, its callback would have come first.
  ASSERT_EQ(sndNewChannel(&chan, kSampledSynth, kInitStereo, routine), kNoErr);
  chan->userInfo = reinterpret_cast<intptr_t>(&callbacks);
  auto later = samples16(2000, 2);
  auto hl = header(later);
  play(hl, 7);
  ASSERT_TRUE(callbacks.waitFor(1));
  std::lock_guard lock(callbacks.mutex);
  EXPECT_EQ(callbacks.slots, std::vector<int16_t>{7});
}

TEST_F(SoundManagerTest, VolumeRoundTripsAndScalesWithTheOutputLevel) {
  int32_t volume = 0;
  EXPECT_EQ(immediate(kGetVolumeCmd, reinterpret_cast<intptr_t>(&volume)), kNoErr);
  EXPECT_EQ(volume, 0x01000100);
  EXPECT_EQ(immediate(kVolumeCmd, 0x00400080), kNoErr);  // right 1/4, left 1/2
  EXPECT_EQ(immediate(kGetVolumeCmd, reinterpret_cast<intptr_t>(&volume)), kNoErr);
  EXPECT_EQ(volume, 0x00400080);

  int32_t level = 0;
  EXPECT_EQ(getSoundOutputLevel(&level), kNoErr);
  EXPECT_EQ(level, kUnityVolume);
  EXPECT_EQ(setSoundOutputLevel(0x80), kNoErr);
  auto mono = samples16(100, 8000);
  auto h = header(mono);
  play(h, 0);
  ASSERT_TRUE(callbacks.waitFor(1));
  // Mono takes the mean of both sides (3/8), then half for the output level.
  EXPECT_EQ(sinkBytes(), samples16(100, 1500));
}

// A new volume is heard from the moment it is set, also on the sound queued before it (the sink
// follows the clock, stepped here as a host's score steps it).
TEST_F(SoundManagerTest, ANewVolumeIsHeardAtOnceOnSoundQueuedBeforeIt) {
  core::FakeClock clock;
  core::Clock* previous = core::setClock(&clock);
  auto second = samples16(22050, 8000);
  auto h = header(second);
  play(h, 0);
  clock.advance(250ms);
  EXPECT_EQ(immediate(kVolumeCmd, 0x00800080), kNoErr);  // half on both sides
  clock.advance(850ms);
  ASSERT_TRUE(callbacks.waitFor(1));
  EXPECT_EQ(sndDisposeChannel(chan, 1), kNoErr);
  chan = nullptr;
  closeSoundOutput();
  core::setClock(previous);
  auto expected = samples16(5512, 8000), quieter = samples16(22050 - 5512, 4000);  // 250 ms, then the rest
  expected.insert(expected.end(), quieter.begin(), quieter.end());
  EXPECT_EQ(sinkBytes(), expected);
}

TEST_F(SoundManagerTest, EightBitAndStereoSoundsPlayInTheChannelsFormat) {
  std::vector<uint8_t> eightBit(300, 128 + 64);
  auto h8 = header(eightBit, 8);
  play(h8, 0);
  ASSERT_TRUE(callbacks.waitFor(1));
  EXPECT_EQ(sinkBytes(), samples16(300, 64 << 8));

  // A stereo sound after it (the mono sound has played out) reopens the output in its format.
  auto stereo = samples16(400, 2000);
  auto hs = header(stereo, 16, 2);
  play(hs, 1);
  ASSERT_TRUE(callbacks.waitFor(2));
  EXPECT_EQ(sinkSound().size(), (300 + 200) * 2u);
}

TEST_F(SoundManagerTest, RefusesWhatItCannotPlay) {
  std::vector<uint8_t> bytes(64, 0);
  ExtSoundHeader badBits = header(bytes, 12), badChannels = header(bytes, 16, 6),
                 noRate = header(bytes, 16, 1, 0);
  for (const ExtSoundHeader* h : {&badBits, &badChannels, &noRate}) {
    SndCommand c{kBufferCmd, 0, reinterpret_cast<intptr_t>(h)};
    EXPECT_EQ(sndDoCommand(chan, &c, 0), kBadFormat);
  }
  SndCommand noHeader{kBufferCmd, 0, 0}, unknown{77, 0, 0};
  EXPECT_EQ(sndDoCommand(chan, &noHeader, 0), kParamErr);
  EXPECT_EQ(sndDoCommand(chan, &unknown, 0), kParamErr);
  EXPECT_EQ(sndDoImmediate(chan, &unknown), kParamErr);
  EXPECT_EQ(sndDoCommand(nullptr, &unknown, 0), kBadChannel);
  SndChannel* other = nullptr;
  EXPECT_EQ(sndNewChannel(&other, 1, kInitStereo, routine), kBadChannel);
  SCStatus status;
  EXPECT_EQ(sndChannelStatus(chan, 12, &status), kParamErr);
}

// clang-format off
struct ScaleCase { std::vector<uint8_t> in; int bits; int channels; int32_t left, right; std::vector<uint8_t> out; };
const ScaleCase kScaleCases[] = {
  {{0x80, 0xFF, 0x00},       8, 1, 0x100, 0x100, {0x80, 0xFF, 0x00}},   // unsigned bytes kept
  {{0xC0, 0x40},             8, 1, 0x080, 0x080, {0xA0, 0x60}},         // halved around 128
  {{0x10, 0x27},            16, 1, 0x100, 0x100, {0x10, 0x27}},         // 10000 read little-endian
  {{0x10, 0x27, 0x10, 0x27}, 16, 2, 0x100, 0x000, {0x10, 0x27, 0x00, 0x00}},  // left, then right
  {{0x00, 0x40},            16, 1, 0x400, 0x400, {0xFF, 0x7F}},         // clipped at the top
  {{0x10, 0x27, 0x05},      16, 1, 0x100, 0x100, {0x10, 0x27}},         // a partial sample is dropped
};
// clang-format on

TEST(SoundSamples, ScaleEachSideAndReadLittleEndian) {
  for (const auto& c : kScaleCases) {
    auto out = scaleSamples(c.in, audio::WaveFormat{22050, c.bits, c.channels}, c.left, c.right);
    if (c.bits == 16) {
      // The output is in the machine's order: compare as numbers.
      std::vector<int16_t> got(out.size() / 2), want(c.out.size() / 2);
      std::memcpy(got.data(), out.data(), out.size());
      for (size_t i = 0; i < want.size(); ++i) want[i] = int16_t(c.out[2 * i] | (c.out[2 * i + 1] << 8));
      EXPECT_EQ(got, want);
    } else {
      EXPECT_EQ(out, c.out);
    }
  }
}

}  // namespace
}  // namespace qt
