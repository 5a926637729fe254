// The sound mixer on the Sound Manager stand-in and the audio file sink.
#include "sound/sound_mixer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "sound/tests/sound_test_support.h"
#include "sound/tests/test_allocator.h"

namespace cinebox {
namespace {

using qt::kBufferCmd;
using qt::kCallBackCmd;

// Most tests play on channel 2. One test also opens kChannel + 1.
constexpr int kChannel = 2;

// Each test gets a fresh mixer on its own TestAllocator. TearDown destroys the mixer before
// checking liveBlocks, so every record must be back by then.
class SoundMixerTest : public SinkFileTest {
 protected:
  void SetUp() override {
    SinkFileTest::SetUp();
    mixer = SoundMixer::create(&allocator);
    ASSERT_NE(mixer, nullptr);
  }
  void TearDown() override {
    SoundMixer::destroy(mixer);
    EXPECT_EQ(allocator.liveBlocks, 0);
    SinkFileTest::TearDown();
  }
  // The buffer is mono 16-bit at 22050 Hz and points at the vector's own bytes, as
  // BuffersDescribeTheirBlock checks through samplePtr.
  void* make(const std::vector<std::uint8_t>& samples, std::uint32_t flags = 0) {
    return mixer->makeBuffer(
        ChannelFormat{samples.data(), std::uint32_t(samples.size()), 1, 22050, 16, flags});
  }
  // Polls bufferStatus until it reads 0 and returns what waitUntil returns.
  bool finished(void* buffer) {
    return waitUntil([&] { return mixer->bufferStatus(buffer) == 0; });
  }

  TestAllocator allocator;
  SoundMixer* mixer = nullptr;
};

TEST_F(SoundMixerTest, SeventyNineBuffersAreOutAtOnceAndEachComesBackOnce) {
  auto samples = rampSamples(10);
  std::vector<void*> out;
  for (int i = 0; i < 79; ++i) out.push_back(make(samples));
  EXPECT_EQ(std::count(out.begin(), out.end(), nullptr), 0);
  // After 79 buffers, makeBuffer gives null. Yet after one valid dispose freeBuffers counts 2, and
  // exactly one more buffer can be made.
  EXPECT_EQ(make(samples), nullptr);

  mixer->disposeBuffer(out[0]);
  mixer->disposeBuffer(out[0]);  // handed back twice
  int garbage = 0;
  // A word outside the pool, and one a byte past a record's start, are both ignored. Only the
  // first dispose of out[0] counts.
  mixer->disposeBuffer(&garbage);
  mixer->disposeBuffer(static_cast<char*>(out[1]) + 1);
  EXPECT_EQ(mixer->freeBuffers(), 2);
  EXPECT_NE(make(samples), nullptr);
  EXPECT_EQ(make(samples), nullptr);
}

TEST_F(SoundMixerTest, TenThousandFramesPlayAsThreeChunksOnAlternatingSlots) {
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  auto samples = rampSamples(10000);
  void* buffer = make(samples);
  EXPECT_EQ(mixer->bufferStatus(buffer), 1);
  ASSERT_EQ(mixer->play(buffer, kChannel, false), 0);
  ASSERT_TRUE(finished(buffer));
  ASSERT_TRUE(waitUntil([&] { return mixer->framesPlayed(kChannel) == 10000; }));

  // With chunks of at most 4000 frames, 10000 frames become 4000 + 4000 + 2000. Each buffer
  // command carries its frame count, and each callBackCmd carries the slot it frees, alternating
  // 0, 1, 0.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> expected = {{kBufferCmd, 4000}, {kCallBackCmd, 0},
                                                                   {kBufferCmd, 4000}, {kCallBackCmd, 1},
                                                                   {kBufferCmd, 2000}, {kCallBackCmd, 0}};
  EXPECT_EQ(queuedCommands(), expected);
  EXPECT_EQ(sinkBytes(), samples);
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);
}

TEST_F(SoundMixerTest, ALoopingBufferRestartsUntilEndLoopingThenTheNextBufferPlays) {
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  auto looped = rampSamples(5000, 1), next = rampSamples(3000, 20000);
  void* a = make(looped);
  void* b = make(next);
  ASSERT_EQ(mixer->play(a, kChannel, true), 0);
  ASSERT_EQ(mixer->play(b, kChannel, false), 0);
  // At least 10000 frames means the 5000-frame looped buffer has played at least twice, while b
  // still waits behind it.
  ASSERT_TRUE(waitUntil([&] { return mixer->framesPlayed(kChannel) >= 2 * 5000; }));
  EXPECT_EQ(mixer->bufferStatus(b), 1);
  ASSERT_EQ(mixer->endLooping(kChannel), 0);
  ASSERT_TRUE(finished(b));

  // The sink holds whole passes of the looped buffer, each from its first frame, then the next.
  auto sink = sinkBytes();
  ASSERT_GT(sink.size(), next.size());
  // Everything before the last next.size() bytes belongs to the looped buffer. It must divide
  // evenly into whole passes, so no pass was cut short when looping ended.
  const std::size_t loopedBytes = sink.size() - next.size();
  ASSERT_EQ(loopedBytes % looped.size(), 0u);
  EXPECT_GE(loopedBytes / looped.size(), 2u);
  for (std::size_t pass = 0; pass < loopedBytes / looped.size(); ++pass)
    EXPECT_TRUE(std::equal(looped.begin(), looped.end(), sink.begin() + pass * looped.size())) << pass;
  EXPECT_TRUE(std::equal(next.begin(), next.end(), sink.begin() + loopedBytes));
}

TEST_F(SoundMixerTest, StopReturnsEveryQueuedBufferAtOnce) {
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  auto samples = rampSamples(9000);
  void* first = make(samples);
  ASSERT_EQ(mixer->play(first, kChannel, true), 0);
  // While paused no chunk plays, so all three buffers, the looping head among them, are still
  // queued when stop runs.
  ASSERT_EQ(mixer->pause(kChannel), 0);
  std::vector<void*> queued = {first, make(samples), make(samples)};
  for (void* b : {queued[1], queued[2]}) ASSERT_EQ(mixer->play(b, kChannel, false), 0);
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize - 3);

  // A single stop returns all three records to the pool, marks each finished and leaves the
  // channel idle.
  ASSERT_EQ(mixer->stop(kChannel), 0);
  for (void* b : queued) {
    EXPECT_EQ(mixer->bufferStatus(b), 0);
    EXPECT_EQ(static_cast<SoundBuffer*>(b)->state, kBufferFinished);
  }
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);
  EXPECT_EQ(mixer->busy(kChannel), 0);
  mixer->disposeBuffer(queued[1]);  // the host's word is stale now: nothing happens
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);

  // A stopped channel starts afresh: paused while its first chunks are queued, then resumed.
  qt::clearSoundTranscript();
  const auto fresh = rampSamples(100);  // the buffer points into it until it has played
  void* again = make(fresh);
  ASSERT_EQ(mixer->play(again, kChannel, false), 0);
  ASSERT_TRUE(finished(again));
  auto calls = qt::soundTranscript();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].command.cmd, qt::kPauseCmd);
  EXPECT_EQ(calls[3].command.cmd, qt::kResumeCmd);
}

TEST_F(SoundMixerTest, ARecordUsedAgainPlaysInItsNewFormat) {
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  // 6000 frames: slot 0 keeps the record after its first chunk, slot 1 gives it back.
  auto first = rampSamples(6000);
  void* record = make(first);
  ASSERT_EQ(mixer->play(record, kChannel, false), 0);
  ASSERT_TRUE(finished(record));
  void* again = nullptr;
  std::vector<std::uint8_t> eightBit(300, 128 + 32);
  // The loop runs at most kPoolSize times, disposing each record that is not the one it wants,
  // until the pool hands that record back.
  for (int i = 0; i < SoundBufferPool::kPoolSize && again != record; ++i) {
    if (again) mixer->disposeBuffer(again);
    again = mixer->makeBuffer(ChannelFormat{eightBit.data(), 300, 1, 22050, 8, 0});
  }
  ASSERT_EQ(again, record);
  ASSERT_EQ(mixer->play(again, kChannel, false), 0);
  ASSERT_TRUE(finished(again));
  // The second sound follows the first after the silence between their plays.
  auto sink = sinkBytes();
  // 300 bytes of 8-bit mono are 300 frames, which reach the sink as 600 bytes of 16-bit samples.
  ASSERT_GE(sink.size(), first.size() + 300 * 2);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), sink.begin()));
  EXPECT_TRUE(std::all_of(sink.begin() + first.size(), sink.end() - 300 * 2, [](auto b) { return b == 0; }));
  std::vector<std::uint8_t> tail(sink.end() - 300 * 2, sink.end());
  std::vector<std::int16_t> values(300);
  std::memcpy(values.data(), tail.data(), tail.size());
  // Each 8-bit sample of 128 + 32 arrives as the 16-bit value 32 << 8, that is 8192.
  EXPECT_EQ(values, std::vector<std::int16_t>(300, 32 << 8));
}

// The count grows only as chunks complete: 10 frames first, then still 10 while the paused channel
// holds 8000 frames already handed over. After resume it reaches 10 + 10000 = 10010.
TEST_F(SoundMixerTest, FramesPlayedCountOnlyCompletedChunks) {
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  auto small = rampSamples(10), big = rampSamples(10000);
  void* first = make(small);
  ASSERT_EQ(mixer->play(first, kChannel, false), 0);
  ASSERT_TRUE(finished(first));
  ASSERT_TRUE(waitUntil([&] { return mixer->framesPlayed(kChannel) == 10; }));

  ASSERT_EQ(mixer->pause(kChannel), 0);
  void* second = make(big);
  ASSERT_EQ(mixer->play(second, kChannel, false), 0);  // 8000 frames handed over, none played
  // Another channel plays twice as long to its end meanwhile: the paused one plays nothing.
  ASSERT_EQ(mixer->openChannel(kChannel + 1), 0);
  auto longer = rampSamples(20000);
  void* other = make(longer);
  ASSERT_EQ(mixer->play(other, kChannel + 1, false), 0);
  ASSERT_TRUE(finished(other));
  ASSERT_TRUE(waitUntil([&] { return mixer->framesPlayed(kChannel + 1) == 20000; }));
  // The paused channel keeps 10 frames and stays busy while the other channel plays 20000 frames
  // to its end.
  EXPECT_EQ(mixer->framesPlayed(kChannel), 10u);
  EXPECT_EQ(mixer->busy(kChannel), 1);
  ASSERT_EQ(mixer->resume(kChannel), 0);
  ASSERT_TRUE(finished(second));
  ASSERT_TRUE(waitUntil([&] { return mixer->framesPlayed(kChannel) == 10010; }));
  EXPECT_EQ(mixer->resetFramesPlayed(kChannel), 0);
  EXPECT_EQ(mixer->framesPlayed(kChannel), 0u);
}

TEST_F(SoundMixerTest, AVolumeSetBeforeOpenIsSentAtOpen) {
  EXPECT_EQ(mixer->volume(kChannel), 0u);  // no channel: nothing to ask
  // The value is right 0x4000 and left 0x8000. Sent at open, their high bytes 0x40 and 0x80 make
  // param2 0x00400080.
  ASSERT_EQ(mixer->setVolume(kChannel, 0x40008000), 0);
  ASSERT_EQ(mixer->openChannel(kChannel), 0);
  auto calls = qt::soundTranscript();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].what, "sndDoImmediate");
  EXPECT_EQ(calls[1].command.cmd, qt::kVolumeCmd);
  EXPECT_EQ(calls[1].command.param2, 0x00400080);
  EXPECT_EQ(mixer->volume(kChannel), 0x40008000u);
  EXPECT_EQ(mixer->openChannel(kChannel), 0);  // already open: nothing sent
  EXPECT_EQ(qt::soundTranscript().size(), 3u);
}

TEST_F(SoundMixerTest, BuffersDescribeTheirBlock) {
  std::vector<std::uint8_t> block(1001);
  // clang-format off
  struct Case { std::int16_t channels; std::int32_t rate; std::int16_t bits; std::uint32_t flags;
                std::uint32_t headerRate; std::uint32_t extendedRate; std::uint32_t frames; std::int32_t loop; };
  // A rate below 65536 is stored as 16.16 fixed point, as rate << 16. A faster rate leaves 0 there
  // and the extended field holds the full rate. Frames are 1001 bytes over the frame size: 500 for
  // mono 16-bit and stereo 8-bit, 250 for stereo 16-bit, 1001 for mono 8-bit. Flag 0x4 or 0x8
  // loops, flag 0x1 does not.
  const Case cases[] = {
    {1, 22050, 16, 0x0, 22050u << 16,     0,  500, 0},  // the trailing partial frame is not played
    {2, 11025,  8, 0x4, 11025u << 16,     0,  500, 1},  // flag bit 2 loops
    {2, 65535, 16, 0x8, 65535u << 16,     0,  250, 1},  // flag bit 3 loops
    {1, 65536,  8, 0x1, 0,            65536, 1001, 0},  // too fast for 16.16: stored as 0, and in full
    {2, 96000, 16, 0x0, 0,            96000,  250, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    void* word = mixer->makeBuffer(ChannelFormat{block.data(), 1001, c.channels, c.rate, c.bits, c.flags});
    ASSERT_NE(word, nullptr);
    auto* buffer = static_cast<SoundBuffer*>(word);
    EXPECT_EQ(buffer->header.sampleRate, c.headerRate) << c.rate;
    EXPECT_EQ(qt::extendedSampleRate(buffer->header), c.extendedRate) << c.rate;
    EXPECT_EQ(buffer->header.numFrames, c.frames) << c.rate;
    EXPECT_EQ(buffer->header.numChannels, std::uint32_t(c.channels));
    EXPECT_EQ(buffer->header.sampleSize, std::uint16_t(c.bits));
    // Every case gets the extended encoding and a base frequency of 0x80, whatever its format.
    EXPECT_EQ(buffer->header.encode, qt::kExtSH);
    EXPECT_EQ(buffer->header.baseFrequency, 0x80);
    EXPECT_EQ(buffer->loop, c.loop);
    EXPECT_EQ(buffer->header.samplePtr, block.data());
  }
}

TEST_F(SoundMixerTest, RefusesWhatCannotPlay) {
  auto samples = rampSamples(100);
  // What the Sound Manager cannot play is refused rather than counted as played in silence.
  // clang-format off
  const struct { std::int16_t channels; std::int32_t rate; std::int16_t bits; } unplayable[] = {
    {1, 22050, 0}, {1, 22050, 4}, {1, 22050, 7}, {1, 22050, 24}, {1, 22050, 32},
    {0, 22050, 16}, {3, 22050, 16}, {6, 48000, 16},
    {1, 0, 16}, {1, -8000, 16}, {1, 800000, 16},
  };
  // clang-format on
  for (const auto& f : unplayable)
    EXPECT_EQ(mixer->makeBuffer(ChannelFormat{samples.data(), 200, f.channels, f.rate, f.bits, 0}), nullptr)
        << f.channels << " channel(s), " << f.rate << " Hz, " << f.bits << " bit";

  // A channel never opened: the buffer stays with the host.
  void* buffer = make(samples);
  // Play refuses a channel never opened, and the record stays out of the pool until the host
  // disposes it.
  EXPECT_EQ(mixer->play(buffer, kChannel, false), kMixerRefused);
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize - 1);
  mixer->disposeBuffer(buffer);
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);

  // Channels are signed 16-bit: 0x10003 is channel 3, 8 and -1 are none.
  for (int channel : {8, -1, 0x7FFF, 0x18000})
    EXPECT_EQ(mixer->openChannel(channel), kMixerRefused) << channel;
  // The low 16 bits of 0x10003 are 3, so channel 3 opens. The low 16 bits of 0x18000 read as
  // -32768, so it is refused.
  EXPECT_EQ(mixer->openChannel(0x10003), 0);
  EXPECT_EQ(mixer->stop(8), kMixerRefused);
  EXPECT_EQ(mixer->setVolume(-1, 0), kMixerRefused);

  // Played twice, or played after going back: refused, and the queue is not corrupted.
  buffer = make(samples);
  ASSERT_EQ(mixer->play(buffer, 3, false), 0);
  // A second play of a queued buffer is refused, and so is a play after it finished. The pool
  // still ends whole.
  EXPECT_EQ(mixer->play(buffer, 3, false), kMixerRefused);
  ASSERT_TRUE(finished(buffer));
  EXPECT_EQ(mixer->play(buffer, 3, false), kMixerRefused);
  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);
  // Null is not a buffer, so its status is 0.
  EXPECT_EQ(mixer->bufferStatus(nullptr), 0);
}

TEST_F(SoundMixerTest, CreationFailsCleanlyWhenMemoryRunsOut) {
  // Creation fails with up to two allocations allowed, and each failure leaves no block behind.
  for (int left = 0; left < 3; ++left) {
    TestAllocator scarce;
    scarce.allocationsLeft = left;
    EXPECT_EQ(SoundMixer::create(&scarce), nullptr) << left;
    EXPECT_EQ(scarce.liveBlocks, 0) << left;
  }
}

}  // namespace
}  // namespace cinebox
