// MixEngine: the "QT3Mix" sound engine the host plays its own sounds through. The host opens it,
// describes each channel's format, hands in buffers of samples and plays, stops, pauses and
// resumes them; the engine turns these requests into operations of the SoundMixer.
//
// Every MixEngine allocates from one HostAllocator reference that all instances share: the first
// instance asks its callback for it, later ones add a reference. The host calls on its own thread.
#pragma once

#include <cstdint>

#include "host/modlet_abi.h"
#include "host/modlet_sound_engine.h"
#include "sound/sound_mixer.h"

namespace cinebox {

// "QVIX" as stored, first character in the lowest byte.
inline constexpr std::uint32_t kMixEngineSignature = 'Q' | 'V' << 8 | 'I' << 16 | std::uint32_t('X') << 24;

struct MixEngine {
  modlet::InstanceHeader header;
  ChannelFormat* formats;  // one per mixer channel, while open
  SoundMixer* mixer;       // while open
  std::uint32_t flags;

  // The class's create and destroy functions.
  static modlet::Result create(modlet::InstanceHeader* instance);
  static void destroy(modlet::InstanceHeader* instance);

  bool isOpen() const { return flags & kOpen; }

  // The engine's requests, slot by slot (slot numbers of the sound engine interface).
  modlet::Result open();                                                 // 3
  modlet::Result close();                                                // 4
  modlet::Result engineInfo(std::int32_t selector, void* out);           // 7
  modlet::Result engineSettings(std::int32_t selector, const void* in);  // 8
  modlet::Result makeBuffer(std::int32_t channel, const void* data, std::uint32_t length, void** buffer);
  modlet::Result disposeBuffer(void** buffer);  // 15
  modlet::Result bufferStatus(void* buffer, std::int32_t reserved, std::int32_t* out);
  modlet::Result play(std::int32_t channel, void* buffer, const modlet::SoundPlayOptions* options);
  modlet::Result openChannel(std::int32_t channel, const modlet::SoundHostFormat* format);       // 20
  modlet::Result setChannelFormat(std::int32_t channel, const modlet::SoundHostFormat* format);  // 23
  // Slots 21, 22, 24, 25, 26: a mixer request on one channel.
  modlet::Result channelRequest(int (SoundMixer::*request)(int), std::int32_t channel);
  modlet::Result channelSettings(std::int32_t channel, std::int32_t selector, const void* in);  // 27
  modlet::Result channelInfo(std::int32_t channel, std::int32_t selector, void* out);           // 28

  static constexpr std::uint32_t kOpen = 0x1;
  static constexpr std::uint32_t kHoldsAllocator = 0x2;  // this instance holds a shared reference

 private:
  bool storeFormat(std::int32_t channel, const modlet::SoundHostFormat& format);
};

// The sound engine interface's slot table (common slots first).
const modlet::SoundEngineOps& mixEngineOps();

}  // namespace cinebox
