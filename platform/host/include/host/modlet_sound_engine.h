// The sound engine interface a Modlet may offer the host (kIidSoundEngine): the host opens the
// engine, describes the sample format of each channel, hands in sample buffers and plays, stops,
// pauses and resumes them. Results: 0, kEngineNotOpen, kEngineBadSelector, kEngineRefused, or a
// code of modlet_abi.h. Slots 3-28 follow the common slots; each takes the interface object first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/modlet_abi.h"

namespace modlet {

inline constexpr Result kEngineNotOpen = -999;
inline constexpr Result kEngineBadSelector = -1000;
inline constexpr Result kEngineRefused = -1;

// What the host hands slots 20 and 23; the engine reads only the named fields.
struct SoundHostFormat {
  std::uint32_t hostReserved0;
  std::uint32_t hostReserved1;
  std::int16_t channels;
  std::uint16_t hostReserved2;
  std::int32_t sampleRate;  // Hz
  std::int16_t bitsPerSample;
  std::uint16_t hostReserved3;
  std::uint32_t flags;  // bit 2 or 3: buffers made on the channel loop by default
};
static_assert(offsetof(SoundHostFormat, channels) == 8 && offsetof(SoundHostFormat, sampleRate) == 12 &&
              offsetof(SoundHostFormat, bitsPerSample) == 16 && offsetof(SoundHostFormat, flags) == 20);

// What the host hands slot 18.
struct SoundPlayOptions {
  std::uint32_t hostReserved;
  std::uint8_t loop;  // not 0: the buffer loops
};
static_assert(offsetof(SoundPlayOptions, loop) == 4);

// Two values at offsets 0 and 4: volumes and levels (16-bit values with the level in the high byte).
struct SoundStereoValue {
  std::uint32_t first;
  std::uint32_t second;
};

// Engine information selectors (slot 7), engine settings (slot 8), channel information (slot 28)
// and channel settings (slot 27).
inline constexpr std::int32_t kEngineInfoAvailable = 1;
inline constexpr std::int32_t kEngineInfoSignature = 2;
inline constexpr std::int32_t kEngineInfoChannels = 3;
inline constexpr std::int32_t kEngineInfoOutputLevel = 4;
inline constexpr std::int32_t kEngineInfoSelector5 = 5;
inline constexpr std::int32_t kEngineInfoSoundPresent = 6;
inline constexpr std::int32_t kEngineSettingNothing = 0;
inline constexpr std::int32_t kEngineSettingOutputLevel = 4;
inline constexpr std::int32_t kEngineSettingSelector5 = 5;
inline constexpr std::int32_t kChannelInfoFramesPlayed = 1;
inline constexpr std::int32_t kChannelInfoBusy = 2;
inline constexpr std::int32_t kChannelInfoSelector3 = 3;
inline constexpr std::int32_t kChannelInfoVolume = 4;
inline constexpr std::int32_t kChannelSettingVolume = 4;

struct SoundEngine;
struct SoundEngineOps {
  MODLET_COMMON_SLOTS(SoundEngine);
  Result (*open)(SoundEngine* self, Object* hostText);
  Result (*close)(SoundEngine* self);
  Result (*slot5)(SoundEngine* self);
  Result (*slot6)(SoundEngine* self, std::uint8_t value);
  Result (*engineInfo)(SoundEngine* self, std::int32_t selector, void* out);
  Result (*engineSettings)(SoundEngine* self, std::int32_t selector, const void* in);
  Result (*slot9)(SoundEngine* self);
  Result (*slot10)(SoundEngine* self);
  Result (*slot11)(SoundEngine* self);
  Result (*slot12)(SoundEngine* self);
  Result (*slot13)(SoundEngine* self);
  Result (*makeBuffer)(SoundEngine* self, std::int32_t channel, const void* data, std::uint32_t length,
                       void** buffer);
  Result (*disposeBuffer)(SoundEngine* self, void** buffer);
  Result (*bufferStatus)(SoundEngine* self, void* buffer, std::int32_t reserved, std::int32_t* out);
  Result (*slot17)(SoundEngine* self, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);
  Result (*play)(SoundEngine* self, std::int32_t channel, void* buffer, const SoundPlayOptions* options);
  Result (*slot19)(SoundEngine* self, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);
  Result (*openChannel)(SoundEngine* self, std::int32_t channel, const SoundHostFormat* format);
  Result (*closeChannel)(SoundEngine* self, std::int32_t channel);
  Result (*stopChannel)(SoundEngine* self, std::int32_t channel);
  Result (*setChannelFormat)(SoundEngine* self, std::int32_t channel, const SoundHostFormat* format);
  Result (*endLooping)(SoundEngine* self, std::int32_t channel);
  Result (*pauseChannel)(SoundEngine* self, std::int32_t channel);
  Result (*resumeChannel)(SoundEngine* self, std::int32_t channel);
  Result (*channelSettings)(SoundEngine* self, std::int32_t channel, std::int32_t selector, const void* in);
  Result (*channelInfo)(SoundEngine* self, std::int32_t channel, std::int32_t selector, void* out);
};
struct SoundEngine {
  const SoundEngineOps* ops;
};
MODLET_ASSERT_SLOT(SoundEngineOps, open, 3);
MODLET_ASSERT_SLOT(SoundEngineOps, engineInfo, 7);
MODLET_ASSERT_SLOT(SoundEngineOps, slot13, 13);
MODLET_ASSERT_SLOT(SoundEngineOps, makeBuffer, 14);
MODLET_ASSERT_SLOT(SoundEngineOps, play, 18);
MODLET_ASSERT_SLOT(SoundEngineOps, openChannel, 20);
MODLET_ASSERT_SLOT(SoundEngineOps, channelInfo, 28);

}  // namespace modlet
