// Where offscreen players draw: surfaces made compatible with the host's graphics context, the
// host's palette for colours given by index, and the host's draw call that copies a surface's
// image onto the context with the sprite's ink.
#pragma once

#include <host/modlet_abi.h>

#include "frame/plugin_context.h"
#include "player/player_seams.h"

namespace cinebox {

class HostDrawDestination : public DrawDestination {
 public:
  explicit HostDrawDestination(const PluginContext& context) : context_(context) {}
  std::unique_ptr<PlayerSurface> createSurface(const DrawTarget& target, const qt::Rect& rect) override;
  uint32_t resolveColour(uint8_t index) override;
  // `onto` holds the host's graphics context the actor's Draw was given; a null one draws nothing.
  void drawSurface(const DrawContext& onto, PlayerSurface& surface, const qt::Rect& source,
                   const qt::Rect& dest, int ink, const uint8_t colours[8]) override;

 private:
  const PluginContext& context_;
};

// The one the members' players share, made for the library's context on first use.
HostDrawDestination& SharedDrawDestination(const PluginContext& context);

}  // namespace cinebox
