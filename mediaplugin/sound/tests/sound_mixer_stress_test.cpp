// A host thread plays and stops while the mixing thread's callbacks refill the same channel.
#include <gtest/gtest.h>

#include <random>

#include "sound/sound_mixer.h"
#include "sound/tests/sound_test_support.h"
#include "sound/tests/test_allocator.h"

namespace cinebox {
namespace {

TEST(SoundMixerStress, PlayAndStopRaceTheRefillsAndThePoolStaysWhole) {
  // The mix goes nowhere, as fast as it comes, so callbacks arrive all the time.
  setenv("AUDIO_SINK_FILE", "/dev/null", 1);
  TestAllocator allocator;
  SoundMixer* mixer = SoundMixer::create(&allocator);
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->openChannel(0), 0);
  const auto samples = rampSamples(9000);
  std::mt19937 random(28);

  std::thread worker([&] {
    for (int round = 0; round < 10000; ++round) {
      const int count = 1 + int(random() % 3);
      for (int i = 0; i < count; ++i) {
        // Lengths of 1 to 9000 frames: some end within a chunk, some take three.
        const auto frames = 1 + random() % 9000;
        void* buffer =
            mixer->makeBuffer(ChannelFormat{samples.data(), std::uint32_t(frames * 2), 1, 22050, 16, 0});
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(mixer->play(buffer, 0, random() % 4 == 0), 0);
      }
      if (random() % 2) mixer->endLooping(0);
      if (random() % 8 == 0) std::this_thread::yield();
      ASSERT_EQ(mixer->stop(0), 0);
    }
  });
  worker.join();

  EXPECT_EQ(mixer->freeBuffers(), SoundBufferPool::kPoolSize);
  // A stop keeps the sound the clock has already passed; on a busy machine the mixing thread may
  // not have mixed it yet. The channel must fall quiet once it has.
  EXPECT_TRUE(waitUntil([&] { return mixer->busy(0) == 0; }));
  SoundMixer::destroy(mixer);
  EXPECT_EQ(allocator.liveBlocks, 0);
  qt::closeSoundOutput();
}

}  // namespace
}  // namespace cinebox
