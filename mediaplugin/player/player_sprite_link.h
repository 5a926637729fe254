// The player's side of a sprite, as its actor calls it: the sprite's host objects that take VR
// and cue events, the stage window, and the mouse events the host sends the sprite.
#pragma once

#include <memory>

#include "frame/plugin_context.h"
#include "player/sprite_host.h"
#include "sprite/sprite_links.h"

namespace cinebox {

class PlayerSpriteLink : public SpritePlayerLink {
 public:
  explicit PlayerSpriteLink(const PluginContext& context) : context_(context) {}
  void SetSpriteContext(MoviePlayer& player, void* actorInterface, modlet::HostSpriteCallback* callback,
                        std::int16_t channel) override;
  void AttachStageWindow(MoviePlayer& player) override;
  int HandlePlayerMouse(MoviePlayer& player, modlet::SpriteEventRecord& event) override;

 private:
  const PluginContext& context_;
};

// The sprite's callback object as a player's sprite host (holding a reference on it); the event
// values are made with the context's host values.
std::shared_ptr<SpriteHost> MakeCallbackSpriteHost(const PluginContext& context,
                                                   modlet::HostSpriteCallback* callback);

// The link the plug-in installs when it starts, made for the library's context on first use.
PlayerSpriteLink& SharedPlayerSpriteLink(const PluginContext& context);

}  // namespace cinebox
