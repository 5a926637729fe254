// Where offscreen players draw: surfaces made compatible with the host's graphics context, the
// host's palette for colours given by index, and the host's draw call that copies a surface's
// image onto the context with the sprite's ink.
#pragma once

#include <host/modlet_abi.h>

#include "player/player_seams.h"

namespace cinebox {

class HostDrawDestination : public DrawDestination {
 public:
  std::unique_ptr<PlayerSurface> createSurface(const DrawTarget& target, const qt::Rect& rect) override;
  uint32_t resolveColour(uint8_t index) override;
  void drawSurface(PlayerSurface& surface, const qt::Rect& source, const qt::Rect& dest, int ink,
                   const uint8_t colours[8]) override;

  // The graphics context players draw onto while a scope lives (the actor's Draw opens one).
  class ContextScope {
   public:
    ContextScope(HostDrawDestination& destination, modlet::HostDrawingDestination* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

   private:
    HostDrawDestination& destination_;
    modlet::HostDrawingDestination* previous_;
  };

 private:
  modlet::HostDrawingDestination* context_ = nullptr;
};

// The one the members' players share.
HostDrawDestination& SharedDrawDestination();

}  // namespace cinebox
