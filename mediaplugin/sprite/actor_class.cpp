// The QuickTimeActor class in the class table: the instance holds its actor, and the actor and
// playback interfaces pass each slot on to it.
#include <gdi/gdi.h>

#include <cstring>
#include <new>

#include "frame/classes.h"
#include "frame/startup.h"
#include "player/movie_player.h"
#include "sprite/quicktime_actor.h"

namespace cinebox {

namespace {

using modlet::Actor;
using modlet::HostRect;
using modlet::HostValue;
using modlet::SpritePlayback;
using modlet::Symbol;

// The header comes first so that the host's InstanceHeader pointer can be reinterpreted as an
// ActorInstance; actorClass registers sizeof(ActorInstance), so each instance has room for the
// actor pointer behind its header.
struct ActorInstance {
  InstanceHeader header;
  QuickTimeActor* actor;
};

// An instance whose create failed is not kept by the host: every instance holds its actor.
QuickTimeActor& actorOfInstance(InstanceHeader* instance) {
  return *reinterpret_cast<ActorInstance*>(instance)->actor;
}

template <typename Face>
QuickTimeActor& actorOf(Face* self) {
  // ownerOf maps an interface object back to the instance it belongs to, so every slot below
  // reaches the single QuickTimeActor of that instance.
  return actorOfInstance(ownerOf(self));
}

Result create(InstanceHeader* instance) {
  // With nothrow new a failed allocation gives null instead of throwing; the null is still stored,
  // and the result becomes kOutOfMemory.
  auto* actor = new (std::nothrow) QuickTimeActor(Plugin(), instance);
  reinterpret_cast<ActorInstance*>(instance)->actor = actor;
  return actor ? modlet::kOk : modlet::kOutOfMemory;
}

void destroy(InstanceHeader* instance) {
  auto* self = reinterpret_cast<ActorInstance*>(instance);
  // Clearing the pointer after delete means a repeated destroy deletes null, which does nothing.
  delete self->actor;
  self->actor = nullptr;
}

// The slots are filled by position, so their order must follow the fields of modlet::ActorOps; the
// first three are the query and reference-count functions shared by every interface kind.
const modlet::ActorOps kActorOps = {
    commonQuery,
    commonAddRef,
    commonRelease,
    [](Actor* self, Symbol property, HostValue* out) { return actorOf(self).GetProp(property, out); },
    [](Actor* self, Symbol property, const HostValue* value) {
      return actorOf(self).SetProp(property, value);
    },
    [](Actor* self, Symbol method, std::int32_t count, HostValue* args, HostValue* result) {
      return actorOf(self).CallMethod(method, count, args, result);
    },
    [](Actor* self, modlet::HostSpriteCallback* callback) {
      return actorOf(self).SetSpriteCallback(callback);
    },
    [](Actor* self, std::uint32_t code, std::uintptr_t argument) {
      return actorOf(self).Notify(code, argument);
    },
    [](Actor* self, modlet::SpriteCaps* out) { return actorOf(self).GetCaps(out); },
    [](Actor* self, modlet::SpriteChangeRecord* record, modlet::HostChangeTarget* target) {
      return actorOf(self).ReportChanges(record, target);
    },
    [](Actor* self, std::uintptr_t, const modlet::HostPoint* point, std::int32_t* hit) {
      // The host's unnamed integer argument is ignored, and the point is passed on by value.
      return actorOf(self).HitTest(*point, hit);
    },
    [](Actor* self, const modlet::SpriteDrawRecord* record, std::uintptr_t,
       modlet::HostDrawingDestination* context) { return actorOf(self).Draw(*record, context); },
    [](Actor* self, modlet::SpriteEventRecord* event, std::int32_t* playState, std::int32_t* handled) {
      return actorOf(self).HandleEvent(*event, playState, handled);
    },
    [](Actor* self) { return actorOf(self).EnterSharedMode(); },
};

// The actor interface needs no fields beyond InterfaceObject and has no drop hook.
const InterfaceKind kActorKind{&kActorOps, sizeof(InterfaceObject), nullptr};

// The playback interface keeps a counted reference to the actor interface while it lives.
struct PlaybackObject {
  // This must be the first member, so that an InterfaceObject pointer can be cast to
  // PlaybackObject.
  InterfaceObject base;
  // Obtained by querying the instance in createPlayback and released by dropActorInterface.
  Actor* actorInterface;
  // The host symbol for "defaultRect", looked up once at creation; it stays 0 when the lookup was
  // never made.
  Symbol defaultRect;
};

// Runs as kPlaybackKind's drop hook; the null check covers a playback object whose actor query
// never succeeded.
void dropActorInterface(InterfaceObject* object) {
  auto* self = reinterpret_cast<PlaybackObject*>(object);
  if (self->actorInterface) self->actorInterface->ops->release(self->actorInterface);
}

qt::Rect quickTimeRect(const HostRect& r) {
  // Each host coordinate is narrowed to int16_t, in QuickTime's top, left, bottom, right order.
  return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// Runs `operation` on the player, when there is one; answers 0 either way.
template <typename Operation>
Result withPlayer(SpritePlayback* self, Operation operation) {
  // Without a player the operation is skipped and the call still answers kOk.
  if (MoviePlayer* player = actorOf(self).player()) operation(*player);
  return modlet::kOk;
}

// Runs `operation` on the player; before the asset handed one over: kNotReady, nothing written.
template <typename Operation>
Result withPlayerOrNotReady(SpritePlayback* self, Operation operation) {
  MoviePlayer* player = actorOf(self).player();
  if (!player) return modlet::kNotReady;
  operation(*player);
  return modlet::kOk;
}

// The handle is zeroed first, so any early failure leaves the caller with no bitmap.
Result getImage(SpritePlayback* self, std::uintptr_t* bitmap, const HostRect* rect) {
  *bitmap = 0;
  std::vector<uint8_t> pixels;
  // On kOk, the actor has filled pixels with 32-bit rows, each width times 4 bytes long.
  const Result result = actorOf(self).GetImage(*rect, pixels);
  if (result != modlet::kOk) return result;
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  // 40 is the header's own size; the negative height makes a top-down DIB, so the first row of
  // pixels is the top row. For a rect from left 10 to right 110 and top 0 to bottom 50, this gives
  // 100 by -50, uncompressed RGB at 32 bits per pixel.
  gdi::BitmapInfoHeader header{40, width, -height, 1, 32, gdi::kBiRgb, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const gdi::Hbitmap dib = gdi::createDIBSection(0, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
  // The copy happens only when the section was created; the handle written is whatever
  // createDIBSection returned, and the result stays kOk.
  if (dib && bits) std::memcpy(bits, pixels.data(), pixels.size());
  *bitmap = dib;
  return modlet::kOk;
}

// As with kActorOps, the slots are positional and must match the field order of
// modlet::SpritePlaybackOps.
const modlet::SpritePlaybackOps kPlaybackOps = {
    commonQuery,
    commonAddRef,
    commonRelease,
    [](SpritePlayback* self, const char* path) { return actorOf(self).SetMovieFile(path); },
    [](SpritePlayback* self, Symbol property, const HostValue* value) {
      return actorOf(self).SetCombinedProp(property, value);
    },
    [](SpritePlayback* self, Symbol property, HostValue* out) {
      return actorOf(self).GetCombinedProp(property, out);
    },
    [](SpritePlayback* self, void** movie) {
      return withPlayerOrNotReady(self, [&](MoviePlayer& p) {
        // The movie is written only when the player holds one; otherwise *movie keeps the caller's
        // value, although the result is kOk.
        if (p.movie()) *movie = p.movie();
      });
    },
    [](SpritePlayback* self, std::int32_t on) { return actorOf(self).SetActive(on != 0); },
    [](SpritePlayback* self, void** controller) {
      // Unlike the movie slot, the controller is written even when it is null.
      return withPlayerOrNotReady(self, [&](MoviePlayer& p) { *controller = p.controller(); });
    },
    [](SpritePlayback* self, void** instance) {
      return withPlayerOrNotReady(self, [&](MoviePlayer& p) { *instance = p.vrInstance(); });
    },
    getImage,
    [](SpritePlayback* self) { return actorOf(self).TogglePlay(); },
    [](SpritePlayback* self) { return actorOf(self).Play(); },
    [](SpritePlayback* self) { return actorOf(self).Stop(); },
    [](SpritePlayback* self, std::int32_t count) { return actorOf(self).Step(count); },
    [](SpritePlayback* self) { return withPlayer(self, [](MoviePlayer& p) { p.CutSelection(); }); },
    [](SpritePlayback* self) { return withPlayer(self, [](MoviePlayer& p) { p.CopySelection(); }); },
    [](SpritePlayback* self) {
      qt::MovieError error = qt::kNoErr;
      // error stays kNoErr when there is no player, so the paste then answers withPlayer's kOk; a
      // paste error takes precedence over it.
      const Result r = withPlayer(self, [&](MoviePlayer& p) { error = p.PasteClipboard(); });
      return error != qt::kNoErr ? Result(error) : r;  // the movie's code, sign-extended
    },
    [](SpritePlayback* self, std::int32_t* start, std::int32_t* duration) {
      *start = *duration = 0;
      // Both outputs are zeroed first, so a sprite without a player reports an empty selection.
      return withPlayer(self, [&](MoviePlayer& p) { p.GetSelectionTicks(*start, *duration); });
    },
    [](SpritePlayback* self, const HostRect* rect) {
      return withPlayer(self, [&](MoviePlayer& p) {
        // A null host rect is passed on as a null pointer; r exists only to give the converted
        // rect an address that lives through the call.
        const qt::Rect r = rect ? quickTimeRect(*rect) : qt::Rect{};
        p.SetClipRect(rect ? &r : nullptr);
      });
    },
    [](SpritePlayback* self, const HostRect* rect) {
      return withPlayer(self, [&](MoviePlayer& p) {
        const qt::Rect r = rect ? quickTimeRect(*rect) : qt::Rect{};
        p.SetControllerRect(rect ? &r : nullptr);
      });
    },
    [](SpritePlayback* self, HostRect* out) {
      return withPlayer(self, [&](MoviePlayer& p) {
        // When there is no player, *out is left untouched.
        const qt::Rect box = p.GetNaturalBox();
        *out = {box.top, box.left, box.bottom, box.right};
      });
    },
    [](SpritePlayback* self, double factor) { return actorOf(self).SetTempoFactor(factor); },
};

// The size covers PlaybackObject, so makeInterfaceObject allocates room for the extra fields;
// dropActorInterface runs when the object goes away.
const InterfaceKind kPlaybackKind{&kPlaybackOps, sizeof(PlaybackObject), dropActorInterface};

Result createPlayback(InstanceHeader* instance, void** out) {
  Result result = makeInterfaceObject(instance, kPlaybackKind, out);
  if (result != modlet::kOk) return result;
  auto* self = static_cast<PlaybackObject*>(*out);
  // Both fields are set before anything can fail, so the drop hook never sees an uninitialised
  // pointer.
  self->actorInterface = nullptr;
  self->defaultRect = 0;
  modlet::HostValues* values = actorOfInstance(instance).context().values();
  // Host values are needed to resolve the symbol; without them creation fails with kNotReady.
  if (!values) {
    result = modlet::kNotReady;
  } else {
    auto* owner = reinterpret_cast<modlet::Object*>(instance);
    void* face = nullptr;
    // The playback object asks its own instance for the actor interface and keeps that counted
    // reference.
    result = owner->ops->queryInterface(owner, &modlet::kIidActor, &face);
    self->actorInterface = static_cast<Actor*>(face);
    if (result == modlet::kOk) values->ops->symbolOfText(values, "defaultRect", &self->defaultRect);
  }
  // On any failure the object is released, which through the drop hook also releases an actor
  // interface already obtained; *out is nulled so the caller receives nothing.
  if (result != modlet::kOk) {
    interfaceRelease(&self->base);
    *out = nullptr;
  }
  return result;
}

}  // namespace

const ClassEntry& actorClass() {
  // These function-local statics are built on the first call and the same entry is returned after
  // that; the count 2 matches the interfaces array.
  static const InterfaceEntry interfaces[] = {
      {kIidActor, createInterface<kActorKind>},
      {kIidActorPlayback, createPlayback},
  };
  static const ClassEntry entry{kClsidQuickTimeActor, sizeof(ActorInstance), create, destroy, interfaces, 2};
  return entry;
}

}  // namespace cinebox
