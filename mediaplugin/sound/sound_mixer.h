// The sound mixer behind the sound engine: eight channels, each bound to a Sound Manager channel,
// playing queues of buffers from a pool of 80 records that describe blocks of the host's samples.
//
// A channel feeds the Sound Manager in chunks of at most kChunkFrames through two alternating
// play slots; each chunk is followed by a callBackCmd whose callback (on the audio mixing thread)
// frees the slot and queues the next chunk. A looping head buffer restarts at frame 0 until end
// looping. Channel arguments are indices taken as signed 16-bit values; outside 0-7 they fail.
//
// Threads: the host calls from its own thread while callbacks arrive on the mixing thread. One
// mutex guards the queues, the pool, the slots and the played counts, and is never held while
// calling the Sound Manager; per channel, a second lock keeps the chunks that the host and the
// callback queue in the order they were cut. All records come from the host's allocator.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "host/modlet_abi.h"
#include "quicktime/sound_manager.h"
#include "sound/sound_buffer_pool.h"

namespace cinebox {

inline constexpr int kMixerChannels = 8;
inline constexpr std::uint32_t kChunkFrames = 4000;
inline constexpr int kMixerRefused = -1;

// A channel's format (and, for a buffer, the block it describes).
struct ChannelFormat {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;  // bytes
  std::int16_t channels = 0;
  std::int32_t sampleRate = 0;  // Hz
  std::int16_t bitsPerSample = 0;
  std::uint32_t flags = 0;  // bit 2 or 3: loops by default
};

class SoundMixer {
 public:
  // Null when the Sound Manager is not available or memory runs out.
  static SoundMixer* create(modlet::HostAllocator* allocator);
  // Stops and closes every channel first, so no callback arrives afterwards.
  static void destroy(SoundMixer* mixer);

  int openChannel(int index);
  int stop(int index);
  int stopAndClose(int index);
  int pause(int index);
  int resume(int index);
  int endLooping(int index);

  // A buffer for the host, or null (a format the Sound Manager cannot play, empty pool).
  void* makeBuffer(const ChannelFormat& format);
  // Gives back a buffer the host holds; any other word is ignored.
  void disposeBuffer(void* buffer);
  // 1 while queued or playing, 0 when finished, free or not a buffer.
  int bufferStatus(const void* buffer);
  int play(void* buffer, int index, bool loop);

  // value: right volume in the high 16 bits, left in the low; each has the volume in its high byte.
  int setVolume(int index, std::uint32_t value);
  std::uint32_t volume(int index);
  int busy(int index);
  std::uint32_t framesPlayed(int index);
  int resetFramesPlayed(int index);

  // The output level (0-255) in all four bytes.
  static std::uint32_t outputLevel();
  static void setOutputLevel(int level);
  // Whether QuickTime's media layer can be started; asked once and remembered.
  static bool soundAvailable();

  int freeBuffers();

 private:
  struct PlaySlot {
    qt::ExtSoundHeader header;  // of the chunk being played
    SoundBuffer* buffer = nullptr;
    qt::SndCommand bufferCommand;
    qt::SndCommand callBackCommand;
    bool busy = false;
    bool releasePending = false;
    std::uint32_t lastChunk = 0;
  };
  struct Channel {
    qt::SndChannel* soundChannel = nullptr;
    std::int16_t index = 0;
    bool loopEnable = false;
    bool started = false;
    bool volumePending = false;
    std::uint32_t pendingVolume = 0;
    std::uint32_t position = 0;
    std::uint32_t remaining = 0;
    SoundBuffer* head = nullptr;
    SoundBuffer* tail = nullptr;
    PlaySlot slots[2];
    SoundMixer* mixer = nullptr;
    // Written under the lock; read without it, so a host polling progress never waits behind
    // the callbacks.
    std::atomic<std::uint32_t> framesPlayed{0};
    std::mutex sendOrder;  // held while a chunk is cut and handed to the Sound Manager
  };
  // The commands a refill hands to the Sound Manager once the lock is let go.
  struct Chunk {
    qt::SndChannel* soundChannel = nullptr;
    const qt::SndCommand* buffer = nullptr;
    const qt::SndCommand* callBack = nullptr;
  };

  SoundMixer(modlet::HostAllocator* allocator, Channel* channels, SoundBuffer* buffers);
  ~SoundMixer() = default;

  Channel* channel(int index);
  qt::SndChannel* soundChannelOf(int index);
  Chunk refill(Channel& channel, int slot);
  void send(const Chunk& chunk);
  void restartHead(Channel& channel);
  void headEnds(Channel& channel, PlaySlot& slot);
  static void channelCallback(qt::SndChannel* chan, qt::SndCommand* cmd);
  // Ends what soundAvailable() started; the next question asks afresh.
  static void releaseSoundLayer();

  modlet::HostAllocator* allocator_;
  Channel* channels_;
  SoundBuffer* buffers_;
  SoundBufferPool pool_;
  std::mutex mutex_;
};

}  // namespace cinebox
