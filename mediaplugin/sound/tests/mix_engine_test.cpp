// The sound engine interface of MixEngine, called slot by slot as the host calls it.
#include "sound/mix_engine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sound/tests/sound_test_support.h"
#include "sound/tests/test_allocator.h"

namespace cinebox {
namespace {

using modlet::kEngineBadSelector;
using modlet::kEngineNotOpen;
using modlet::kEngineRefused;
using modlet::kNotImplemented;
using modlet::kOk;

// A host callback that hands out the test allocator.
struct TestCallback : modlet::HostCallback {
  // Every TestCallback points at the one static kOps table, so all instances share a single query
  // function and differ only in the allocator pointer they carry.
  explicit TestCallback(TestAllocator* a) : modlet::HostCallback{&kOps}, allocator(a) {}
  TestAllocator* allocator;
  // Defined below the class: its query reads the class's members, complete only there.
  static const modlet::HostCallbackOps kOps;
};
// Only the query slot is filled. Asked for kIidHostAllocator while an allocator is present, it
// adds a reference and hands the allocator out. For any other interface, or a null allocator, it
// leaves out null and returns kNoSuchInterface. The six remaining slots stay null.
const modlet::HostCallbackOps TestCallback::kOps = {
    [](modlet::HostCallback* self, const modlet::Guid* iid, void** out) {
      auto* allocator = static_cast<TestCallback*>(self)->allocator;
      *out = nullptr;
      if (!allocator || !(*iid == modlet::kIidHostAllocator)) return modlet::kNoSuchInterface;
      // Each engine instance that asks takes one reference here. TearDown expects the count to
      // fall back to 1, the test's own, once the engine is gone.
      allocator->ops->addRef(allocator);
      *out = allocator;
      return modlet::kOk;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// One MixEngine instance and its sound engine interface object, as the host and frame make them.
struct EngineUnderTest {
  // The header carries the callback so that MixEngine::create can ask it for the allocator. The
  // interface object then pairs the engine's ops table with that header, as the host would see it.
  explicit EngineUnderTest(TestCallback* callback) {
    engine.header = {};
    engine.header.callback = callback;
    EXPECT_EQ(MixEngine::create(&engine.header), kOk);
    object = {&mixEngineOps(), &engine.header, 1};
  }
  // Destroying the instance also closes an engine that is still open, which
  // InstancesShareOneAllocatorReference relies on.
  ~EngineUnderTest() { MixEngine::destroy(&engine.header); }
  // The ops take the interface object's address, reinterpreted as the SoundEngine pointer they
  // expect.
  modlet::SoundEngine* self() { return reinterpret_cast<modlet::SoundEngine*>(&object); }
  const modlet::SoundEngineOps& ops() const { return mixEngineOps(); }

  MixEngine engine;
  modlet::InterfaceObject object;
};

class MixEngineTest : public SinkFileTest {
 protected:
  // The engine is reset before the counts are checked, so its destroy has already freed its blocks
  // and released its allocator reference.
  void TearDown() override {
    engine.reset();
    EXPECT_EQ(allocator.liveBlocks, 0);
    EXPECT_EQ(allocator.references, 1);
    SinkFileTest::TearDown();
  }
  modlet::SoundEngine* self() { return engine->self(); }
  const modlet::SoundEngineOps& ops() { return engine->ops(); }
  std::uint32_t info(std::int32_t selector) {
    // Preset to a nonzero pattern, so a matching result can only come from what engineInfo wrote.
    std::uint32_t out = 0xDEADBEEF;
    EXPECT_EQ(ops().engineInfo(self(), selector, &out), kOk);
    return out;
  }
  modlet::SoundStereoValue channelVolume(std::int32_t channel) {
    modlet::SoundStereoValue out{};
    EXPECT_EQ(ops().channelInfo(self(), channel, modlet::kChannelInfoVolume, &out), kOk);
    return out;
  }

  TestAllocator allocator;
  TestCallback callback{&allocator};
  std::unique_ptr<EngineUnderTest> engine = std::make_unique<EngineUnderTest>(&callback);
  // One channel at 22050 Hz with 16 bits per sample. The remaining fields are zero.
  modlet::SoundHostFormat mono16{0, 0, 1, 0, 22050, 16, 0, 0};
};

TEST_F(MixEngineTest, AClosedEngineAnswersOnlyItsInformationSlots) {
  auto& o = ops();
  auto* s = self();
  void* buffer = reinterpret_cast<void*>(0x1234);
  std::int32_t out = 0;
  modlet::SoundPlayOptions options{};
  modlet::SoundStereoValue pair{};
  // clang-format off
  struct Row { int slot; modlet::Result result; };
  // Each row pairs a slot number with the result of calling that slot on an engine never opened.
  // The 24 rows line up one to one with the 24 entries of expected. Slot 15 is checked apart below
  // because it also writes the host's variable.
  const Row rows[] = {
    {4, o.close(s)}, {5, o.slot5(s)}, {6, o.slot6(s, 1)},
    {7, o.engineInfo(s, modlet::kEngineInfoChannels, &out)}, {8, o.engineSettings(s, 0, nullptr)},
    {9, o.slot9(s)}, {10, o.slot10(s)}, {11, o.slot11(s)}, {12, o.slot12(s)}, {13, o.slot13(s)},
    {14, o.makeBuffer(s, 0, &out, 4, &buffer)}, {16, o.bufferStatus(s, buffer, 0, &out)},
    {17, o.slot17(s, 0, 0, 0)}, {18, o.play(s, 0, buffer, &options)}, {19, o.slot19(s, 0, 0, 0)},
    {20, o.openChannel(s, 0, &mono16)}, {21, o.closeChannel(s, 0)}, {22, o.stopChannel(s, 0)},
    {23, o.setChannelFormat(s, 0, &mono16)}, {24, o.endLooping(s, 0)}, {25, o.pauseChannel(s, 0)},
    {26, o.resumeChannel(s, 0)}, {27, o.channelSettings(s, 0, 4, &pair)}, {28, o.channelInfo(s, 0, 1, &out)},
  };
  // Closed, slots 4, 5, 7, 8 and 13 answer kOk, slots 9 to 12 and 19 answer kNotImplemented, and
  // every other slot answers kEngineNotOpen.
  const modlet::Result expected[] = {
    kOk, kOk, kEngineNotOpen, kOk, kOk, kNotImplemented, kNotImplemented, kNotImplemented, kNotImplemented,
    kOk, kEngineNotOpen, kEngineNotOpen, kEngineNotOpen, kEngineNotOpen, kNotImplemented, kEngineNotOpen,
    kEngineNotOpen, kEngineNotOpen, kEngineNotOpen, kEngineNotOpen, kEngineNotOpen, kEngineNotOpen,
    kEngineNotOpen, kEngineNotOpen};
  // clang-format on
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(rows[i].result, expected[i]) << "slot " << rows[i].slot;
  EXPECT_EQ(out, 0);  // slot 7: no channels while closed
  EXPECT_EQ(o.disposeBuffer(s, &buffer), kEngineNotOpen);
  EXPECT_EQ(buffer, nullptr);  // slot 15 still clears the variable
  EXPECT_EQ(allocator.liveBlocks, 0);
}

// The first open makes the mixer and reports 8 channels. A second open, made while a channel is
// open, keeps the same mixer pointer. Close reports 0 channels again and frees every block.
TEST_F(MixEngineTest, OpenMakesTheMixerOnceAndCloseEndsIt) {
  EXPECT_EQ(info(modlet::kEngineInfoChannels), 0u);
  ASSERT_EQ(ops().open(self(), nullptr), kOk);
  EXPECT_EQ(info(modlet::kEngineInfoChannels), 8u);
  SoundMixer* running = engine->engine.mixer;
  ASSERT_EQ(ops().openChannel(self(), 1, &mono16), kOk);
  EXPECT_EQ(ops().open(self(), nullptr), kOk);
  EXPECT_EQ(engine->engine.mixer, running);
  EXPECT_EQ(ops().close(self()), kOk);
  EXPECT_EQ(info(modlet::kEngineInfoChannels), 0u);
  EXPECT_EQ(allocator.liveBlocks, 0);
}

TEST_F(MixEngineTest, OpenFailsCleanlyWithoutMemory) {
  // With 0 to 3 allocations allowed, open fails every time, leaves the engine closed and holds no
  // block. So open needs more than three allocations, and each failure frees whatever it had
  // already taken.
  for (int left = 0; left < 4; ++left) {
    allocator.allocationsLeft = left;
    EXPECT_EQ(ops().open(self(), nullptr), modlet::kOutOfMemory) << left;
    EXPECT_FALSE(engine->engine.isOpen());
    EXPECT_EQ(allocator.liveBlocks, 0);
  }
}

TEST_F(MixEngineTest, EngineInformation) {
  std::uint32_t signature = info(modlet::kEngineInfoSignature);
  char bytes[4];
  std::memcpy(bytes, &signature, 4);
  EXPECT_EQ(std::string(bytes, 4), "QVIX");
  EXPECT_EQ(info(modlet::kEngineInfoAvailable), 100u);
  std::uint8_t present = 0;
  EXPECT_EQ(ops().engineInfo(self(), modlet::kEngineInfoSoundPresent, &present), kOk);
  EXPECT_EQ(present, 1);
  // Both halves start at 7, so the all-ones second half shows the slot wrote it.
  modlet::SoundStereoValue pair{7, 7};
  EXPECT_EQ(ops().engineInfo(self(), modlet::kEngineInfoSelector5, &pair), kOk);
  EXPECT_EQ(pair.second, 0xFFFFFFFFu);
  // An unknown selector and a null out pointer are both answered with kEngineBadSelector.
  EXPECT_EQ(ops().engineInfo(self(), 9, &pair), kEngineBadSelector);
  EXPECT_EQ(ops().engineInfo(self(), modlet::kEngineInfoSignature, nullptr), kEngineBadSelector);

  // The output level: closed, nothing is set or read.
  modlet::SoundStereoValue level{0x8000, 0x4000};
  EXPECT_EQ(ops().engineSettings(self(), modlet::kEngineSettingOutputLevel, &level), kOk);
  EXPECT_EQ(ops().engineInfo(self(), modlet::kEngineInfoOutputLevel, &pair), kOk);
  EXPECT_EQ(pair.first, 0u);
  EXPECT_EQ(pair.second, 0u);
  ASSERT_EQ(ops().open(self(), nullptr), kOk);
  EXPECT_EQ(ops().engineSettings(self(), modlet::kEngineSettingOutputLevel, &level), kOk);
  EXPECT_EQ(ops().engineInfo(self(), modlet::kEngineInfoOutputLevel, &pair), kOk);
  // (0x80 + 0x40) / 2 is 0x60, and multiplying by 257 repeats that byte in both bytes of each
  // 16-bit half, giving 0x6060.
  EXPECT_EQ(pair.first, 0x60u * 257);  // the mean of the high bytes 0x80 and 0x40
  EXPECT_EQ(pair.second, 0x60u * 257);
  // Once open, the selector 5 setting is refused and selector 7 is unknown.
  EXPECT_EQ(ops().engineSettings(self(), modlet::kEngineSettingSelector5, &level), kEngineRefused);
  EXPECT_EQ(ops().engineSettings(self(), 7, &level), kEngineBadSelector);
  // The output level belongs to the mixer class, not to this instance, so it is put back to unity
  // for the tests that follow.
  qt::setSoundOutputLevel(qt::kUnityVolume);
}

TEST_F(MixEngineTest, ChannelVolumeAndInformation) {
  ASSERT_EQ(ops().open(self(), nullptr), kOk);
  ASSERT_EQ(ops().openChannel(self(), 3, &mono16), kOk);
  // The first half is the left volume and the second the right. Both read back unchanged.
  modlet::SoundStereoValue volume{0x8000, 0x4000};  // left, right
  ASSERT_EQ(ops().channelSettings(self(), 3, modlet::kChannelSettingVolume, &volume), kOk);
  auto read = channelVolume(3);
  EXPECT_EQ(read.first, 0x8000u);
  EXPECT_EQ(read.second, 0x4000u);
  modlet::SoundStereoValue other{0x1000, 0x1000};
  // Setting selector 3 is not a volume setting; it is rejected and the stored volume stays.
  EXPECT_EQ(ops().channelSettings(self(), 3, 3, &other), kEngineBadSelector);
  EXPECT_EQ(channelVolume(3).first, 0x8000u);

  // Preset to 9, so a 0 read back proves the slot wrote it. An idle channel answers 0 to both
  // selector 3 and busy.
  std::uint8_t byte = 9;
  EXPECT_EQ(ops().channelInfo(self(), 3, modlet::kChannelInfoSelector3, &byte), kOk);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(ops().channelInfo(self(), 3, modlet::kChannelInfoBusy, &byte), kOk);
  EXPECT_EQ(byte, 0);
  for (std::int32_t selector : {0, 5, -1})
    EXPECT_EQ(ops().channelInfo(self(), 3, selector, &byte), kEngineBadSelector);
}

TEST_F(MixEngineTest, PlaysABufferThroughTheSlots) {
  ASSERT_EQ(ops().open(self(), nullptr), kOk);
  ASSERT_EQ(ops().openChannel(self(), 0, &mono16), kOk);
  auto samples = rampSamples(5000);
  void* buffer = nullptr;
  // The length given is one byte more than the samples. For 16-bit mono that is 5000 whole frames
  // plus one odd byte, which is not played.
  ASSERT_EQ(ops().makeBuffer(self(), 0, samples.data(), std::uint32_t(samples.size()) + 1, &buffer), kOk);
  modlet::SoundPlayOptions once{0, 0};
  ASSERT_EQ(ops().play(self(), 0, buffer, &once), kOk);
  std::int32_t status = -1;
  ASSERT_TRUE(waitUntil([&] {
    EXPECT_EQ(ops().bufferStatus(self(), buffer, 0, &status), kOk);
    return status == 0;
  }));
  // Selector 1 is not a bufferStatus selector.
  EXPECT_EQ(ops().bufferStatus(self(), buffer, 1, &status), kEngineBadSelector);
  std::uint32_t frames = 0;
  ASSERT_TRUE(waitUntil([&] {
    ops().channelInfo(self(), 0, modlet::kChannelInfoFramesPlayed, &frames);
    return frames == 5000;
  }));
  // With a null out pointer the frames played slot still answers kOk, and the count reads 0
  // afterwards.
  EXPECT_EQ(ops().channelInfo(self(), 0, modlet::kChannelInfoFramesPlayed, nullptr), kOk);
  EXPECT_EQ(ops().channelInfo(self(), 0, modlet::kChannelInfoFramesPlayed, &frames), kOk);
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(sinkBytes(), samples);  // the odd byte at the end is not a frame
  // disposeBuffer clears the host's variable. A null variable pointer is a bad selector, and once
  // open slot 17 answers kEngineBadSelector rather than kEngineNotOpen.
  EXPECT_EQ(ops().disposeBuffer(self(), &buffer), kOk);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(ops().disposeBuffer(self(), nullptr), kEngineBadSelector);
  EXPECT_EQ(ops().slot17(self(), 0, 0, 0), kEngineBadSelector);
}

TEST_F(MixEngineTest, ChannelsOutsideTheTableAreRefusedAndNothingIsWritten) {
  ASSERT_EQ(ops().open(self(), nullptr), kOk);
  ChannelFormat before[kMixerChannels];
  std::memcpy(before, engine->engine.formats, sizeof before);
  void* buffer = reinterpret_cast<void*>(1);
  std::int32_t data = 0;
  // 8 and -1 fall outside 0 to 7. So do 0x8000 and 0x7FFF, read as signed 16-bit values. Each is
  // refused, and makeBuffer nulls the buffer variable.
  for (std::int32_t channel : {8, -1, 0x8000, 0x7FFF}) {
    EXPECT_EQ(ops().openChannel(self(), channel, &mono16), kEngineRefused) << channel;
    EXPECT_EQ(ops().setChannelFormat(self(), channel, &mono16), kEngineRefused) << channel;
    EXPECT_EQ(ops().makeBuffer(self(), channel, &data, 4, &buffer), kEngineRefused) << channel;
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ops().stopChannel(self(), channel), kEngineRefused) << channel;
  }
  // The format table is compared byte for byte with its snapshot, so no refused call wrote to it.
  EXPECT_EQ(std::memcmp(before, engine->engine.formats, sizeof before), 0);
  // A 16-bit format below 8 bits per sample makes no buffer.
  modlet::SoundHostFormat nibbles{0, 0, 1, 0, 22050, 4, 0, 0};
  // A format is accepted when set; only making a buffer from it is refused.
  ASSERT_EQ(ops().setChannelFormat(self(), 0, &nibbles), kOk);
  EXPECT_EQ(ops().makeBuffer(self(), 0, &data, 4, &buffer), kEngineRefused);
}

TEST_F(MixEngineTest, InstancesShareOneAllocatorReference) {
  {
    EngineUnderTest second(&callback);
    // Each live instance holds exactly one allocator reference of its own.
    EXPECT_EQ(allocator.references, 3);  // ours, the first engine's, and the second's
    ASSERT_EQ(second.ops().open(second.self(), nullptr), kOk);
    EXPECT_GT(allocator.liveBlocks, 0);
  }
  // Destroying the second instance gives back its reference and every block its open engine held.
  EXPECT_EQ(allocator.references, 2);
  EXPECT_EQ(allocator.liveBlocks, 0);  // destroying an open engine closed it
}

TEST_F(MixEngineTest, AnInstanceMadeWithoutAnAllocatorNeverBorrowsAnothersReference) {
  // With the fixture's engine gone, the test's own reference is the only one left.
  engine.reset();  // no instance holds the allocator now
  TestCallback none(nullptr);
  EngineUnderTest lonely(&none);
  {
    EngineUnderTest holder(&callback);
    // An instance whose callback has no allocator fails with kOutOfMemory, both while another
    // instance holds the allocator and after it is gone.
    EXPECT_EQ(lonely.ops().open(lonely.self(), nullptr), modlet::kOutOfMemory);
    EXPECT_EQ(holder.ops().open(holder.self(), nullptr), kOk);
  }
  EXPECT_EQ(lonely.ops().open(lonely.self(), nullptr), modlet::kOutOfMemory);
}

}  // namespace
}  // namespace cinebox
