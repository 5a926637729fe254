/*
 * Plays host buffers on Sound Manager channels. Each channel keeps a queue of buffer records and
 * two play slots: refill cuts the head buffer into chunks of at most kChunkFrames and loads an
 * idle slot. When a slot's chunk has played, the Sound Manager calls channelCallback, which
 * refills that slot, so up to two chunks stay queued per channel. mutex_ guards queues, slots and
 * the pool; each channel's sendOrder keeps the sends of play and of the callback in the order
 * refill produced them, with mutex_ released before each send.
 */
#include "sound/sound_mixer.h"

#include <algorithm>
#include <new>

#include "sound/host_array.h"

namespace cinebox {
namespace {

// Either of these format flags makes a buffer loop; play later replaces the choice with its own.
constexpr std::uint32_t kLoopFlags = 0x4 | 0x8;
constexpr std::uint8_t kBaseFrequency = 0x80;

}  // namespace

SoundMixer::SoundMixer(modlet::HostAllocator* allocator, Channel* channels, SoundBuffer* buffers)
    : allocator_(allocator), channels_(channels), buffers_(buffers), pool_(buffers) {
  for (int i = 0; i < kMixerChannels; ++i) {
    Channel& ch = channels_[i];
    ch.index = std::int16_t(i);
    ch.mixer = this;
    for (int s = 0; s < 2; ++s) {
      PlaySlot& slot = ch.slots[s];
      // Each slot's buffer command points at the slot's own header copy, and its callback command
      // carries the slot number and the channel, which channelCallback reads back.
      slot.bufferCommand = {qt::kBufferCmd, 0, reinterpret_cast<std::intptr_t>(&slot.header)};
      slot.callBackCommand = {qt::kCallBackCmd, std::int16_t(s), reinterpret_cast<std::intptr_t>(&ch)};
    }
  }
}

SoundMixer* SoundMixer::create(modlet::HostAllocator* allocator) {
  if (!allocator || !soundAvailable()) return nullptr;
  void* block = allocator->ops->allocate(allocator, sizeof(SoundMixer));
  auto* channels = allocateArray<Channel>(allocator, kMixerChannels);
  auto* buffers = allocateArray<SoundBuffer>(allocator, SoundBufferPool::kPoolSize);
  // Whatever was obtained is given back; freeArray and the block check skip the pieces that are
  // null.
  if (!block || !channels || !buffers) {
    freeArray(allocator, buffers, SoundBufferPool::kPoolSize);
    freeArray(allocator, channels, kMixerChannels);
    if (block) allocator->ops->free(allocator, block);
    return nullptr;
  }
  return new (block) SoundMixer(allocator, channels, buffers);
}

void SoundMixer::destroy(SoundMixer* mixer) {
  if (!mixer) return;
  // Every channel is stopped and its Sound Manager channel disposed before the arrays are freed.
  for (int i = 0; i < kMixerChannels; ++i) mixer->stopAndClose(i);
  modlet::HostAllocator* allocator = mixer->allocator_;
  freeArray(allocator, mixer->buffers_, SoundBufferPool::kPoolSize);
  freeArray(allocator, mixer->channels_, kMixerChannels);
  mixer->~SoundMixer();
  allocator->ops->free(allocator, mixer);
  // Ends QTML if it was started; the next soundAvailable starts it again.
  releaseSoundLayer();
}

SoundMixer::Channel* SoundMixer::channel(int index) {
  auto i = std::int16_t(index);
  // As in validChannel, only the low 16 bits of index count.
  return i >= 0 && i < kMixerChannels ? &channels_[i] : nullptr;
}

// Only the host's thread changes a channel's Sound Manager channel (under the lock, for the
// callbacks' sake), so the host's own reads need no lock.
qt::SndChannel* SoundMixer::soundChannelOf(int index) {
  return channels_[std::int16_t(index)].soundChannel;
}

// ---- buffers ---------------------------------------------------------------------------------

void* SoundMixer::makeBuffer(const ChannelFormat& format) {
  // Less than a byte per sample or no channels has no frame size; and a buffer the Sound Manager
  // cannot play (other sample sizes, more than two channels, no rate) would only be counted as
  // played in silence.
  if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.channels < 1 ||
      format.channels > 2 || format.sampleRate <= 0 ||
      std::uint32_t(format.sampleRate) > qt::kHighestSampleRate)
    return nullptr;
  std::lock_guard lock(mutex_);
  SoundBuffer* buffer = pool_.take();
  if (!buffer) return nullptr;
  // E.g. 16-bit stereo makes 4 bytes per frame, so 10000 bytes hold 2500 frames; a partial frame
  // at the end is not played.
  const std::int32_t bytesPerFrame = format.bitsPerSample / 8 * format.channels;
  const auto rate = std::uint32_t(format.sampleRate);
  buffer->header = qt::ExtSoundHeader{};
  buffer->header.samplePtr = format.data;
  buffer->header.numChannels = std::uint32_t(format.channels);
  // The Sound Manager takes the rate as 16.16 fixed point, so 44100 is stored as 44100 << 16.
  buffer->header.sampleRate = rate < 65536 ? rate << 16 : 0;
  // Too fast for the 16.16 field: the Sound Manager finds the rate in the extended one.
  if (rate >= 65536) qt::setExtendedSampleRate(buffer->header, rate);
  buffer->header.encode = qt::kExtSH;
  buffer->header.baseFrequency = kBaseFrequency;
  buffer->header.numFrames = format.length / std::uint32_t(bytesPerFrame);
  buffer->header.sampleSize = std::uint16_t(format.bitsPerSample);
  buffer->bytesPerFrame = bytesPerFrame;
  buffer->loop = (format.flags & kLoopFlags) ? 1 : 0;
  // A made buffer reports busy to bufferStatus until it has played or been given back.
  buffer->state = kBufferQueued;
  return buffer;
}

void SoundMixer::disposeBuffer(void* word) {
  std::lock_guard lock(mutex_);
  SoundBuffer* buffer = pool_.find(word);
  // A buffer still queued comes back when it has played or is stopped; a free one is back already.
  if (buffer && buffer->place == BufferPlace::Host) pool_.giveBack(buffer, false);
}

int SoundMixer::bufferStatus(const void* word) {
  std::lock_guard lock(mutex_);
  SoundBuffer* buffer = pool_.find(word);
  // Returns 1 for a record that is made, queued or playing, and 0 for a finished one or a word
  // naming no record.
  return buffer && buffer->state != kBufferFinished ? 1 : 0;
}

int SoundMixer::freeBuffers() {
  std::lock_guard lock(mutex_);
  return pool_.freeCount();
}

// ---- playing ---------------------------------------------------------------------------------

void SoundMixer::restartHead(Channel& ch) {
  ch.position = 0;
  // Starts the head at its first frame and allows looping again, so endLooping affects only the
  // buffer at the head when it was called.
  ch.remaining = ch.head ? ch.head->header.numFrames : 0;
  ch.loopEnable = true;
}

void SoundMixer::headEnds(Channel& ch, PlaySlot& slot) {
  // A looping head that may still loop restarts at frame 0 and stays at the head. Otherwise the
  // next buffer becomes head, and the slot that played the last chunk gives the record back at its
  // next refill.
  if (!ch.loopEnable || !ch.head->loop) {
    slot.releasePending = true;
    ch.head = ch.head->next;
    if (ch.head)
      ch.head->state = kBufferPlaying;
    else
      ch.tail = nullptr;
  }
  restartHead(ch);
}

// Called with the lock held; the chunk is handed to the Sound Manager after it is let go.
SoundMixer::Chunk SoundMixer::refill(Channel& ch, int s) {
  PlaySlot& slot = ch.slots[s];
  // A slot still waiting for its callback keeps its chunk.
  if (slot.busy) return {};
  if (slot.releasePending) {
    slot.releasePending = false;
    pool_.giveBack(slot.buffer, false);
    slot.buffer = nullptr;
  }
  // Frames are counted once the slot's chunk has played, not when it is queued.
  ch.framesPlayed += slot.lastChunk;
  slot.lastChunk = 0;
  if (!ch.head) return {};
  // The header is copied for every chunk: a record that went back to the pool and came out again
  // as a new sound must not play with the old sound's format.
  SoundBuffer* head = ch.head;
  slot.buffer = head;
  slot.header = head->header;
  // The chunk starts position frames into the buffer, e.g. position 1024 at 4 bytes per frame is
  // 4096 bytes in.
  slot.header.samplePtr = head->header.samplePtr + std::size_t(ch.position) * head->bytesPerFrame;
  const std::uint32_t chunk = std::min(ch.remaining, kChunkFrames);
  ch.position += chunk;
  ch.remaining -= chunk;
  slot.lastChunk = chunk;
  slot.header.numFrames = chunk;
  if (ch.remaining == 0) headEnds(ch, slot);
  // A zero-frame head sends nothing; the slot stays idle, and its record goes back at its next
  // refill or at stop.
  if (chunk == 0) return {};
  slot.busy = true;
  return {ch.soundChannel, &slot.bufferCommand, &slot.callBackCommand};
}

void SoundMixer::send(const Chunk& chunk) {
  // An empty chunk, from a busy slot or an empty queue, sends nothing.
  if (!chunk.buffer) return;
  // The buffer command goes first, so the callback fires only after its samples have played.
  qt::sndDoCommand(chunk.soundChannel, chunk.buffer, 0);
  qt::sndDoCommand(chunk.soundChannel, chunk.callBack, 0);
}

int SoundMixer::play(void* word, int index, bool loop) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  // Taken before mutex_ and held through the sends, so a callback refilling the same channel
  // cannot send its chunk ahead of these.
  std::lock_guard order(ch->sendOrder);
  Chunk chunks[2];
  bool wasStarted;
  qt::SndChannel* soundChannel;
  {
    std::lock_guard lock(mutex_);
    SoundBuffer* buffer = pool_.find(word);
    // An unopened channel would never call back: the buffer stays with the host.
    if (!buffer || buffer->place != BufferPlace::Host || !ch->soundChannel) return kMixerRefused;
    // The loop choice of play replaces the one makeBuffer took from the format.
    buffer->loop = loop ? 1 : 0;
    buffer->next = nullptr;
    buffer->state = kBufferQueued;
    buffer->place = BufferPlace::Queued;
    if (!ch->head) {
      ch->head = ch->tail = buffer;
      restartHead(*ch);
    } else {
      ch->tail->next = buffer;
      ch->tail = buffer;
    }
    soundChannel = ch->soundChannel;
    wasStarted = ch->started;
    // Both slots are offered the queue; a busy slot returns an empty chunk, so only idle slots
    // start new chunks.
    chunks[0] = refill(*ch, 0);
    chunks[1] = refill(*ch, 1);
    ch->started = true;
  }
  const qt::SndCommand pause{qt::kPauseCmd, 0, 0}, resume{qt::kResumeCmd, 0, 0};
  // A channel not yet started is paused while both chunks are queued and resumed after, so the
  // chunks play back to back.
  if (!wasStarted) qt::sndDoImmediate(soundChannel, &pause);
  send(chunks[0]);
  send(chunks[1]);
  if (!wasStarted) qt::sndDoImmediate(soundChannel, &resume);
  return 0;
}

// Runs on the audio mixing thread.
void SoundMixer::channelCallback(qt::SndChannel* /*chan*/, qt::SndCommand* cmd) {
  auto* ch = reinterpret_cast<Channel*>(cmd->param2);
  const int s = cmd->param1;
  // A command without a valid slot number and channel is ignored.
  if (!ch || (s != 0 && s != 1)) return;
  SoundMixer& mixer = *ch->mixer;
  std::lock_guard order(ch->sendOrder);
  Chunk chunk;
  {
    std::lock_guard lock(mixer.mutex_);
    // The slot's chunk has played, so the slot can take the next one.
    ch->slots[s].busy = false;
    chunk = mixer.refill(*ch, s);
  }
  mixer.send(chunk);
}

// ---- channel requests ------------------------------------------------------------------------

int SoundMixer::openChannel(int index) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  // A channel that is already open is kept as it is.
  if (soundChannelOf(index)) return 0;
  qt::SndChannel* created = nullptr;
  if (qt::sndNewChannel(&created, qt::kSampledSynth, qt::kInitStereo, &SoundMixer::channelCallback) !=
      qt::kNoErr)
    return kMixerRefused;
  created->userInfo = reinterpret_cast<std::intptr_t>(ch);
  bool sendVolume;
  std::uint32_t volume;
  {
    std::lock_guard lock(mutex_);
    ch->soundChannel = created;
    sendVolume = ch->volumePending;
    volume = ch->pendingVolume;
    ch->volumePending = false;
  }
  // A volume set before the channel existed is sent now.
  if (sendVolume) setVolume(index, volume);
  return 0;
}

int SoundMixer::stop(int index) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  qt::SndChannel* soundChannel = soundChannelOf(index);
  const qt::SndCommand flush{qt::kFlushCmd, 0, 0}, quiet{qt::kQuietCmd, 0, 0};
  // The flush empties the Sound Manager's command queue before the records its commands point into
  // are given back.
  if (soundChannel) qt::sndDoImmediate(soundChannel, &flush);
  {
    std::lock_guard lock(mutex_);
    // The head and every record queued behind it go back in one call; a slot whose record already
    // left the queue gives it back below.
    if (ch->head) pool_.giveBack(ch->head, true);
    ch->head = ch->tail = nullptr;
    ch->position = ch->remaining = 0;
    for (PlaySlot& slot : ch->slots) {
      if (slot.releasePending) pool_.giveBack(slot.buffer, false);
      slot.buffer = nullptr;
      slot.busy = slot.releasePending = false;
      slot.lastChunk = 0;
    }
  }
  // quiet then stops the sound that is already playing.
  if (soundChannel) qt::sndDoImmediate(soundChannel, &quiet);
  std::lock_guard lock(mutex_);
  // The next play on this channel will again pause and resume around its first chunks.
  ch->started = false;
  return 0;
}

int SoundMixer::stopAndClose(int index) {
  // An index outside the channels is refused before anything is closed.
  if (stop(index) != 0) return kMixerRefused;
  qt::SndChannel* soundChannel;
  {
    std::lock_guard lock(mutex_);
    soundChannel = channels_[std::int16_t(index)].soundChannel;
    channels_[std::int16_t(index)].soundChannel = nullptr;
  }
  // Disposed after the lock is released; the pointer was already cleared under it.
  if (soundChannel) qt::sndDisposeChannel(soundChannel, 1);
  return 0;
}

int SoundMixer::pause(int index) {
  if (!channel(index)) return kMixerRefused;
  const qt::SndCommand pause{qt::kPauseCmd, 0, 0};
  if (qt::SndChannel* soundChannel = soundChannelOf(index)) qt::sndDoImmediate(soundChannel, &pause);
  return 0;
}

int SoundMixer::resume(int index) {
  if (!channel(index)) return kMixerRefused;
  const qt::SndCommand resume{qt::kResumeCmd, 0, 0};
  if (qt::SndChannel* soundChannel = soundChannelOf(index)) qt::sndDoImmediate(soundChannel, &resume);
  return 0;
}

int SoundMixer::endLooping(int index) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  std::lock_guard lock(mutex_);
  // Takes effect when the current head reaches its end: the head then moves on instead of
  // restarting.
  ch->loopEnable = false;
  return 0;
}

// ---- volume and state ------------------------------------------------------------------------

int SoundMixer::setVolume(int index, std::uint32_t value) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  qt::SndChannel* soundChannel;
  {
    std::lock_guard lock(mutex_);
    // Stored even when the channel is open, but openChannel resends it only to a channel it has
    // just created.
    ch->volumePending = true;
    ch->pendingVolume = value;
    soundChannel = ch->soundChannel;
  }
  // The Sound Manager volume takes one byte per side, right in the high half; the high byte of
  // each 16-bit side is used, so 0x40008000 sends right 0x40 and left 0x80.
  const std::uint32_t left = (value >> 8) & 0xFF, right = (value >> 24) & 0xFF;
  const qt::SndCommand command{qt::kVolumeCmd, 0, std::intptr_t((right << 16) | left)};
  if (soundChannel) qt::sndDoImmediate(soundChannel, &command);
  return 0;
}

std::uint32_t SoundMixer::volume(int index) {
  if (!channel(index)) return 0;
  qt::SndChannel* soundChannel = soundChannelOf(index);
  std::int32_t v = 0;
  const qt::SndCommand command{qt::kGetVolumeCmd, 0, reinterpret_cast<std::intptr_t>(&v)};
  if (!soundChannel || qt::sndDoImmediate(soundChannel, &command) != qt::kNoErr) return 0;
  // Moves each side's byte back to the high byte of its 16-bit half, e.g. 0x00400080 becomes
  // 0x40008000.
  return ((std::uint32_t(v) & 0xFF0000) + (std::uint32_t(v) & 0xFF)) << 8;
}

int SoundMixer::busy(int index) {
  if (!channel(index)) return 0;
  qt::SndChannel* soundChannel = soundChannelOf(index);
  qt::SCStatus status;
  // An unopened channel, or a failed status call, reports not busy.
  if (!soundChannel || qt::sndChannelStatus(soundChannel, sizeof status, &status) != qt::kNoErr) return 0;
  return status.channelBusy;
}

std::uint32_t SoundMixer::framesPlayed(int index) {
  Channel* ch = channel(index);
  // Read without the lock, since the counter is atomic.
  return ch ? ch->framesPlayed.load() : 0;
}

int SoundMixer::resetFramesPlayed(int index) {
  Channel* ch = channel(index);
  if (!ch) return kMixerRefused;
  // Taken under the lock, so a reset cannot fall between a refill's read of the counter and its
  // add.
  std::lock_guard lock(mutex_);
  ch->framesPlayed = 0;
  return 0;
}

}  // namespace cinebox
