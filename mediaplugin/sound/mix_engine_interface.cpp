// The MixEngine class in the class table, and its sound engine interface, whose slots find the
// MixEngine that owns the interface object and pass the request on.
#include "frame/classes.h"
#include "sound/mix_engine.h"

namespace cinebox {
namespace {

using modlet::Result;
using modlet::SoundEngine;

// ownerOf yields the instance that holds the interface object, and that instance begins with the
// MixEngine header, so the cast lands on the engine.
MixEngine& engineOf(SoundEngine* self) {
  return *reinterpret_cast<MixEngine*>(ownerOf(self));
}

Result notImplemented(SoundEngine*) {
  return modlet::kNotImplemented;
}
Result notImplementedWithArguments(SoundEngine*, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  return modlet::kNotImplemented;
}
Result nothing(SoundEngine*) {
  return modlet::kOk;
}
// Reports only whether the engine is open; the byte argument is ignored.
Result slot6(SoundEngine* self, std::uint8_t) {
  return engineOf(self).isOpen() ? modlet::kOk : modlet::kEngineNotOpen;
}

// One function per mixer request, fixed at compile time, so each slot keeps the table's plain
// function-pointer type.
template <int (SoundMixer::*Request)(int)>
Result channelRequest(SoundEngine* self, std::int32_t channel) {
  return engineOf(self).channelRequest(Request, channel);
}

// Entries follow the slot numbers: 0 to 2 are the common slots, 3 is open, 4 is close, and so on
// up to 28. An entry moved out of place would answer a different request.
const modlet::SoundEngineOps kOps = {
    commonQuery,
    commonAddRef,
    commonRelease,
    [](SoundEngine* self, modlet::Object*) { return engineOf(self).open(); },
    [](SoundEngine* self) { return engineOf(self).close(); },
    [](SoundEngine* self) {
      // Slot 5 always succeeds: the open check runs and its answer is dropped.
      slot6(self, 0);
      return modlet::kOk;
    },
    slot6,
    [](SoundEngine* self, std::int32_t selector, void* out) {
      // Slot 7 passes straight through; the engine checks the selector and out itself.
      return engineOf(self).engineInfo(selector, out);
    },
    [](SoundEngine* self, std::int32_t selector, const void* in) {
      return engineOf(self).engineSettings(selector, in);
    },
    notImplemented,
    notImplemented,
    notImplemented,
    notImplemented,
    nothing,
    [](SoundEngine* self, std::int32_t channel, const void* data, std::uint32_t length, void** buffer) {
      // Slot 14 hands the buffer word back through buffer, which the engine clears on refusal.
      return engineOf(self).makeBuffer(channel, data, length, buffer);
    },
    [](SoundEngine* self, void** buffer) { return engineOf(self).disposeBuffer(buffer); },
    [](SoundEngine* self, void* buffer, std::int32_t reserved, std::int32_t* out) {
      return engineOf(self).bufferStatus(buffer, reserved, out);
    },
    [](SoundEngine* self, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
      // Slot 17 refuses every request: bad selector when the engine is open, not open otherwise.
      return engineOf(self).isOpen() ? modlet::kEngineBadSelector : modlet::kEngineNotOpen;
    },
    [](SoundEngine* self, std::int32_t channel, void* buffer, const modlet::SoundPlayOptions* options) {
      return engineOf(self).play(channel, buffer, options);
    },
    notImplementedWithArguments,
    [](SoundEngine* self, std::int32_t channel, const modlet::SoundHostFormat* format) {
      // Slot 20 stores the channel's format before opening its Sound Manager channel.
      return engineOf(self).openChannel(channel, format);
    },
    channelRequest<&SoundMixer::stopAndClose>,
    channelRequest<&SoundMixer::stop>,
    [](SoundEngine* self, std::int32_t channel, const modlet::SoundHostFormat* format) {
      return engineOf(self).setChannelFormat(channel, format);
    },
    channelRequest<&SoundMixer::endLooping>,
    channelRequest<&SoundMixer::pause>,
    channelRequest<&SoundMixer::resume>,
    [](SoundEngine* self, std::int32_t channel, std::int32_t selector, const void* in) {
      return engineOf(self).channelSettings(channel, selector, in);
    },
    [](SoundEngine* self, std::int32_t channel, std::int32_t selector, void* out) {
      // Slot 28 also serves as the frame-counter reset when out is null.
      return engineOf(self).channelInfo(channel, selector, out);
    },
};

const InterfaceKind kSoundEngineKind{&kOps, sizeof(InterfaceObject), nullptr};

}  // namespace

// Returns the same table that the class's interface objects use.
const modlet::SoundEngineOps& mixEngineOps() {
  return kOps;
}

const ClassEntry& mixEngineClass() {
  static const InterfaceEntry interfaces[] = {
      {modlet::kIidSoundEngine, createInterface<kSoundEngineKind>},
  };
  // The class lists one interface, and each instance is sized as a whole MixEngine, so the header
  // cast in create stays within bounds.
  static const ClassEntry entry{kClsidMixEngine,    sizeof(MixEngine), MixEngine::create,
                                MixEngine::destroy, interfaces,        1};
  return entry;
}

}  // namespace cinebox
