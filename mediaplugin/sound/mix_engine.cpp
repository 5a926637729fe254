/*
 * Implements the MixEngine requests behind the sound engine slots. create and destroy manage each
 * instance's share of one process-wide HostAllocator under a mutex. open builds a SoundMixer and a
 * per-channel format table from that allocator, and close tears both down. In between, formats
 * stored by openChannel or setChannelFormat are copied into every buffer made for that channel.
 * Each other request checks that the engine is open and forwards to the mixer, converting the
 * host's stereo pairs into the mixer's packed word and back.
 */
#include "sound/mix_engine.h"

#include <cstring>
#include <mutex>

#include "sound/host_array.h"

namespace cinebox {
namespace {

using modlet::kEngineBadSelector;
using modlet::kEngineNotOpen;
using modlet::kEngineRefused;
using modlet::Result;

constexpr std::int32_t kAvailablePercent = 100;

// The allocator every MixEngine shares, and how many instances hold a reference to it. It is
// forgotten when the last holder lets go, whatever count the host's release reports, so no
// instance ever uses it without a reference.
std::mutex sharedAllocatorMutex;
modlet::HostAllocator* sharedAllocator = nullptr;
int sharedAllocatorHolders = 0;

bool validChannel(std::int32_t channel) {
  // Only the low 16 bits count, so 0x10002 names channel 2, and a negative value is refused.
  auto index = std::int16_t(channel);
  return index >= 0 && index < kMixerChannels;
}

// The high byte of the 16-bit value in the low half of a 32-bit word.
std::uint32_t highByte(std::uint32_t value) {
  return (value >> 8) & 0xFF;
}

}  // namespace

Result MixEngine::create(modlet::InstanceHeader* instance) {
  // The instance memory starts with the header, so the header's address is the MixEngine's own.
  auto* engine = reinterpret_cast<MixEngine*>(instance);
  engine->formats = nullptr;
  engine->mixer = nullptr;
  engine->flags = 0;
  std::lock_guard lock(sharedAllocatorMutex);
  // A later instance adds a reference to the allocator already shared; only when none is shared
  // does this instance ask its own callback.
  if (sharedAllocator) {
    sharedAllocator->ops->addRef(sharedAllocator);
  } else if (modlet::HostCallback* callback = instance->callback) {
    void* allocator = nullptr;
    if (callback->ops->queryInterface(callback, &modlet::kIidHostAllocator, &allocator) != modlet::kOk)
      allocator = nullptr;
    sharedAllocator = static_cast<modlet::HostAllocator*>(allocator);
  }
  // When the query fails the engine runs without an allocator, and open will then report out of
  // memory; the next create tries the query again.
  if (sharedAllocator) {
    engine->flags |= kHoldsAllocator;
    ++sharedAllocatorHolders;
  }
  return modlet::kOk;
}

void MixEngine::destroy(modlet::InstanceHeader* instance) {
  auto* engine = reinterpret_cast<MixEngine*>(instance);
  // An engine the host never closed still plays: stop it before its memory goes.
  engine->close();
  if (!(engine->flags & kHoldsAllocator)) return;
  engine->flags &= ~kHoldsAllocator;
  std::lock_guard lock(sharedAllocatorMutex);
  sharedAllocator->ops->release(sharedAllocator);
  // The last holder clears the pointer, so the next create queries the callback again.
  if (--sharedAllocatorHolders == 0) sharedAllocator = nullptr;
}

Result MixEngine::open() {
  // Opening twice keeps the running mixer.
  if (isOpen()) return modlet::kOk;
  // kOpen is set before engineInfo is asked, so the channel query reports kMixerChannels rather
  // than 0.
  flags |= kOpen;
  // Only an instance that holds a reference may use the allocator: it stays while we do.
  modlet::HostAllocator* allocator = (flags & kHoldsAllocator) ? sharedAllocator : nullptr;
  Result result = modlet::kOk;
  std::int32_t channelCount = 0;
  mixer = SoundMixer::create(allocator);
  if (!mixer) {
    result = modlet::kOutOfMemory;
  } else if ((result = engineInfo(modlet::kEngineInfoChannels, &channelCount)) == modlet::kOk) {
    formats = allocateArray<ChannelFormat>(allocator, channelCount);
    if (formats) return modlet::kOk;
    result = modlet::kOutOfMemory;
  }
  // Any failure undoes the open; destroying a null mixer does nothing, so this one path serves
  // both failures.
  flags &= ~kOpen;
  SoundMixer::destroy(mixer);
  mixer = nullptr;
  return result;
}

Result MixEngine::close() {
  if (!isOpen()) return modlet::kOk;
  SoundMixer::destroy(mixer);
  mixer = nullptr;
  // formats exists only when this engine holds the shared allocator, and a holder keeps
  // sharedAllocator set, so the array goes back to the allocator it came from.
  freeArray(sharedAllocator, formats, kMixerChannels);
  formats = nullptr;
  flags &= ~kOpen;
  return modlet::kOk;
}

Result MixEngine::engineInfo(std::int32_t selector, void* out) {
  // A null out is reported as a bad selector, whatever the selector.
  if (!out) return kEngineBadSelector;
  auto* word = static_cast<std::uint32_t*>(out);
  switch (selector) {
    case modlet::kEngineInfoAvailable:
      *word = SoundMixer::soundAvailable() ? kAvailablePercent : 0;
      return modlet::kOk;
    case modlet::kEngineInfoSignature:
      *word = kMixEngineSignature;
      return modlet::kOk;
    case modlet::kEngineInfoChannels:
      *word = isOpen() ? kMixerChannels : 0;
      return modlet::kOk;
    case modlet::kEngineInfoOutputLevel: {
      auto* pair = static_cast<modlet::SoundStereoValue*>(out);
      // outputLevel repeats the 0 to 255 level in every byte; times 257 it fills 16 bits, e.g. 200
      // becomes 0xC8C8 on both sides.
      const std::uint32_t level = isOpen() ? (SoundMixer::outputLevel() & 0xFF) * 257 : 0;
      pair->first = pair->second = level;
      return modlet::kOk;
    }
    case modlet::kEngineInfoSelector5:
      // Only the second half of the pair is written, with all bits set.
      static_cast<modlet::SoundStereoValue*>(out)->second = std::uint32_t(-1);
      return modlet::kOk;
    case modlet::kEngineInfoSoundPresent:
      *static_cast<std::uint8_t*>(out) = SoundMixer::soundAvailable() ? 1 : 0;
      return modlet::kOk;
    default:
      return kEngineBadSelector;
  }
}

Result MixEngine::engineSettings(std::int32_t selector, const void* in) {
  switch (selector) {
    case modlet::kEngineSettingNothing:
      return modlet::kOk;
    case modlet::kEngineSettingOutputLevel: {
      // Setting the level while closed is accepted and ignored.
      if (!isOpen()) return modlet::kOk;
      if (!in) return kEngineBadSelector;
      const auto* pair = static_cast<const modlet::SoundStereoValue*>(in);
      // The inverse of the reading above: the high byte of each side, averaged, e.g. 0xC8C8 and
      // 0x6464 give (200 + 100) / 2 = 150.
      SoundMixer::setOutputLevel(int((highByte(pair->first) + highByte(pair->second)) / 2));
      return modlet::kOk;
    }
    case modlet::kEngineSettingSelector5:
      return kEngineRefused;
    default:
      return kEngineBadSelector;
  }
}

Result MixEngine::makeBuffer(std::int32_t channel, const void* data, std::uint32_t length, void** buffer) {
  if (!isOpen()) return kEngineNotOpen;
  if (!buffer) return kEngineBadSelector;
  *buffer = nullptr;
  if (!validChannel(channel)) return kEngineRefused;
  // The channel's stored format is copied and then given this buffer's samples and length.
  ChannelFormat format = formats[std::int16_t(channel)];
  format.data = static_cast<const std::uint8_t*>(data);
  format.length = length;
  *buffer = mixer->makeBuffer(format);
  return *buffer ? modlet::kOk : kEngineRefused;
}

Result MixEngine::disposeBuffer(void** buffer) {
  if (!buffer) return kEngineBadSelector;
  const bool open = isOpen();
  // The host's word is cleared whether or not the engine is open; only an open engine gives the
  // record back to the mixer.
  if (open && *buffer) mixer->disposeBuffer(*buffer);
  *buffer = nullptr;
  return open ? modlet::kOk : kEngineNotOpen;
}

Result MixEngine::bufferStatus(void* buffer, std::int32_t reserved, std::int32_t* out) {
  if (!isOpen()) return kEngineNotOpen;
  // reserved must be 0.
  if (reserved != 0 || !out) return kEngineBadSelector;
  *out = mixer->bufferStatus(buffer);
  return modlet::kOk;
}

Result MixEngine::play(std::int32_t channel, void* buffer, const modlet::SoundPlayOptions* options) {
  if (!isOpen()) return kEngineNotOpen;
  // Any nonzero loop field in options makes the buffer loop; without options it plays once. The
  // mixer's int result is passed on as the result code.
  return mixer->play(buffer, channel, options && options->loop != 0);
}

bool MixEngine::storeFormat(std::int32_t channel, const modlet::SoundHostFormat& format) {
  if (!validChannel(channel)) return false;
  // Only the format fields are kept; data and length arrive with each buffer in makeBuffer.
  formats[std::int16_t(channel)] =
      ChannelFormat{nullptr, 0, format.channels, format.sampleRate, format.bitsPerSample, format.flags};
  return true;
}

Result MixEngine::openChannel(std::int32_t channel, const modlet::SoundHostFormat* format) {
  if (!isOpen()) return kEngineNotOpen;
  if (!format) return kEngineBadSelector;
  if (!storeFormat(channel, *format)) return kEngineRefused;
  Result result = mixer->openChannel(channel);
  // The frame counter restarts whatever openChannel returned.
  mixer->resetFramesPlayed(channel);
  return result;
}

Result MixEngine::setChannelFormat(std::int32_t channel, const modlet::SoundHostFormat* format) {
  if (!isOpen()) return kEngineNotOpen;
  if (!format) return kEngineBadSelector;
  return storeFormat(channel, *format) ? modlet::kOk : kEngineRefused;
}

Result MixEngine::channelRequest(int (SoundMixer::*request)(int), std::int32_t channel) {
  if (!isOpen()) return kEngineNotOpen;
  return (mixer->*request)(channel);
}

Result MixEngine::channelSettings(std::int32_t channel, std::int32_t selector, const void* in) {
  if (!isOpen()) return kEngineNotOpen;
  if (selector != modlet::kChannelSettingVolume || !in) return kEngineBadSelector;
  const auto* pair = static_cast<const modlet::SoundStereoValue*>(in);
  // Only the low 16 bits of each side are kept, packed with right above left, e.g. left 0x8000 and
  // right 0x4000 give 0x40008000.
  const std::uint32_t left = pair->first & 0xFFFF, right = pair->second & 0xFFFF;
  return mixer->setVolume(channel, right << 16 | left);
}

Result MixEngine::channelInfo(std::int32_t channel, std::int32_t selector, void* out) {
  if (!isOpen()) return kEngineNotOpen;
  // Selectors outside the range are refused before the channel is checked.
  if (selector < modlet::kChannelInfoFramesPlayed || selector > modlet::kChannelInfoVolume)
    return kEngineBadSelector;
  if (!validChannel(channel)) return kEngineRefused;
  if (selector == modlet::kChannelInfoFramesPlayed) {
    // A null out resets the counter instead of reading it.
    if (!out) return mixer->resetFramesPlayed(channel);
    *static_cast<std::uint32_t*>(out) = mixer->framesPlayed(channel);
    return modlet::kOk;
  }
  if (!out) return kEngineBadSelector;
  switch (selector) {
    case modlet::kChannelInfoBusy:
      *static_cast<std::uint8_t*>(out) = std::uint8_t(mixer->busy(channel));
      return modlet::kOk;
    case modlet::kChannelInfoSelector3:
      *static_cast<std::uint8_t*>(out) = 0;
      return modlet::kOk;
    default: {
      // Any other selector in the range reads the volume, unpacking the mixer's word into the low
      // half for left and the high half for right.
      const std::uint32_t volume = mixer->volume(channel);
      auto* pair = static_cast<modlet::SoundStereoValue*>(out);
      pair->first = volume & 0xFFFF;
      pair->second = volume >> 16;
      return modlet::kOk;
    }
  }
}

}  // namespace cinebox
