/*
 * Adapts a sprite's host callback object into the player's SpriteHost and forwards an actor's
 * calls to its MoviePlayer. holdReference adds a host reference and returns a shared pointer whose
 * deleter releases it, while queryReference adopts the reference that queryInterface hands back.
 * CallbackSpriteHost keeps the callback referenced for its own lifetime, builds "VREvent" messages
 * out of the context's host values and wraps the host's cue sink in a HostCueSinkAdapter.
 * PlayerSpriteLink::SetSpriteContext gives the player a way to keep the actor alive, this sprite
 * host and the channel, and HandlePlayerMouse narrows the sprite's event record into a
 * HostMouseEvent.
 */
#include "player/player_sprite_link.h"

#include <algorithm>
#include <cstring>

#include "player/movie_player.h"

namespace cinebox {
namespace {

constexpr const char* kVrEventMessage = "VREvent";

// A reference on a host object for as long as the shared pointer lives.
template <typename Face>
std::shared_ptr<Face> holdReference(Face* face) {
  // A null object gives a null pointer and no reference is taken, so the deleter never runs on
  // null.
  if (!face) return nullptr;
  face->ops->addRef(face);
  return std::shared_ptr<Face>(face, [](Face* held) { held->ops->release(held); });
}

// No addRef here, unlike holdReference: the interface queryInterface returns already carries a
// reference, which the deleter balances. A failing call or a null result gives a null pointer.
template <typename Face>
std::shared_ptr<Face> queryReference(modlet::HostSpriteCallback* callback, const modlet::Guid& iid) {
  void* out = nullptr;
  if (callback->ops->queryInterface(callback, &iid, &out) != modlet::kOk || !out) return nullptr;
  auto* face = static_cast<Face*>(out);
  return std::shared_ptr<Face>(face, [](Face* held) { held->ops->release(held); });
}

class HostCueSinkAdapter : public CueSink {
 public:
  explicit HostCueSinkAdapter(std::shared_ptr<modlet::HostCueSink> sink) : sink_(std::move(sink)) {}
  int32_t cueEvent(int32_t index, const CuePointInfo& cue) override {
    // The time is copied and the name starts zeroed, then a block of exactly record.name's size is
    // copied from the cue's name.
    modlet::HostCueRecord record{cue.time, {}};
    std::memcpy(record.name, cue.name, sizeof record.name);
    return sink_->ops->cueEvent(sink_.get(), index, &record);
  }

 private:
  std::shared_ptr<modlet::HostCueSink> sink_;
};

// The sprite's callback object as the player's sprite host.
class CallbackSpriteHost : public SpriteHost {
 public:
  CallbackSpriteHost(const PluginContext& context, modlet::HostSpriteCallback* callback)
      : context_(context), callback_(holdReference(callback)) {}

  // The values and the messages interface are looked up on every call. It returns false only when
  // either is missing or "VREvent" has no symbol, and true once the message is sent, whatever
  // sendMessage answers.
  bool sendVrEvent(int32_t symbol, const std::vector<int32_t>& integers) override {
    modlet::HostValues* values = context_.values();
    auto messages =
        queryReference<modlet::HostSpriteMessages>(callback_.get(), modlet::kIidHostSpriteMessages);
    modlet::Symbol message = 0;
    if (!values || !messages || values->ops->symbolOfText(values, kVrEventMessage, &message) != modlet::kOk)
      return false;
    // Slot 0 holds the handler symbol and the integers follow: symbol s with integers {7, 9} gives
    // three values [s, 7, 9].
    std::vector<modlet::HostValue> arguments(integers.size() + 1);
    values->ops->fromSymbol(values, modlet::Symbol(symbol), &arguments[0]);
    for (size_t i = 0; i < integers.size(); ++i)
      values->ops->fromInteger(values, integers[i], &arguments[i + 1]);
    messages->ops->sendMessage(messages.get(), message, int32_t(arguments.size()), arguments.data());
    // Every value made above is released after the send, including the symbol in slot 0.
    for (modlet::HostValue& argument : arguments) values->ops->releaseValue(values, &argument);
    return true;
  }

  std::shared_ptr<CueSink> cueSink() override {
    // Null when the callback does not answer the cue sink interface, so the player then has no cue
    // sink.
    auto sink = queryReference<modlet::HostCueSink>(callback_.get(), modlet::kIidHostCueSink);
    return sink ? std::make_shared<HostCueSinkAdapter>(std::move(sink)) : nullptr;
  }

 private:
  const PluginContext& context_;
  std::shared_ptr<modlet::HostSpriteCallback> callback_;
};

}  // namespace

std::shared_ptr<SpriteHost> MakeCallbackSpriteHost(const PluginContext& context,
                                                   modlet::HostSpriteCallback* callback) {
  // A null callback gives the player no sprite host, so its VR events for this host kind are
  // dropped.
  return callback ? std::make_shared<CallbackSpriteHost>(context, callback) : nullptr;
}

void PlayerSpriteLink::SetSpriteContext(MoviePlayer& player, void* actorInterface,
                                        modlet::HostSpriteCallback* callback, std::int16_t channel) {
  // The actor stays alive while its player's events run scripts that may let go of the sprite.
  MoviePlayer::AnchorHold holdActor;
  // A null actor leaves holdActor empty, and the player then drains events with no anchor. Each
  // call of the lambda takes a fresh reference that lasts as long as the returned pointer.
  if (auto* actor = static_cast<modlet::Object*>(actorInterface))
    holdActor = [actor] { return std::shared_ptr<void>(holdReference(actor)); };
  player.SetSpriteContext(std::move(holdActor), MakeCallbackSpriteHost(context_, callback), channel);
}

void PlayerSpriteLink::AttachStageWindow(MoviePlayer& player) {
  player.AttachStageWindow(false);
}

// Coordinates are narrowed to 16 bits and modifiers to 16 unsigned bits; the answer is 1 when the
// player handled the mouse, else 0.
int PlayerSpriteLink::HandlePlayerMouse(MoviePlayer& player, modlet::SpriteEventRecord& event) {
  HostMouseEvent mouse;
  mouse.kind = event.kind;
  mouse.v = int16_t(event.v);
  mouse.h = int16_t(event.h);
  mouse.when = event.when;
  mouse.modifiers = uint16_t(event.modifiers);
  mouse.buttons = event.buttons;
  return player.HandlePlayerMouse(mouse, nullptr) ? 1 : 0;
}

PlayerSpriteLink& SharedPlayerSpriteLink(const PluginContext& context) {
  // Built once with the first call's context; contexts passed later are ignored, and the first one
  // must outlive the link since only a reference is kept.
  static PlayerSpriteLink link(context);
  return link;
}

}  // namespace cinebox
