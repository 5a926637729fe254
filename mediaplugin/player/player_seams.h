// What a movie player needs from the rest of the plug-in, as small interfaces: its owner (the
// member's media record), the host's drawing destination; the host's scripting and the
// VR binding have headers of their own (sprite_host.h, vr_binding.h). Each has a recording fake beside the tests.
#pragma once

#include <cstdint>
#include <memory>

#include "quicktime/movie.h"
#include "quicktime/pixel_target.h"
#include "quicktime/region.h"

namespace cinebox {

class CuePointList;
class MoviePlayer;

// The asset settings a player copies (asset flag names).
struct PlayerSettings {
  bool directToStage = false, crop = false, invertMask = false, video = true, center = false, loop = false,
       preload = false, controller = false, sound = true;
  int32_t frameRate = 0;
  double rotation = 0, scaleH = 1.0, scaleV = 1.0;
  int32_t translateH = 0, translateV = 0;
  std::shared_ptr<qt::Region> mask;  // the asset's frame image mask, shared
};

class PlayerOwner {
 public:
  virtual ~PlayerOwner() = default;
  // A new instance of the member's movie, or null.
  virtual std::unique_ptr<qt::Movie> newMovieInstance() = 0;
  virtual PlayerSettings settings() const = 0;
  // The member's cue points, read from the movie first when they are stale (may be null).
  virtual const CuePointList* cuePoints() = 0;
  virtual bool streams() const = 0;
  // "the preloadRam" as the expression host reports it; 0 on any failure.
  virtual int32_t preloadRam() const = 0;
  virtual void forgetPlayer(MoviePlayer& player) = 0;
};

// An offscreen image made for the host's drawing destination.
class PlayerSurface {
 public:
  virtual ~PlayerSurface() = default;
  virtual qt::Rect rect() const = 0;
  virtual qt::PixelTarget pixels() = 0;
  virtual void fill(uint32_t backColor) = 0;
};

// The host's five-word description of a graphics context (words may hold addresses).
struct DrawTarget {
  uintptr_t words[5] = {};
  friend bool operator==(const DrawTarget& a, const DrawTarget& b);
};

// The host's graphics context one draw of the player copies its surface onto; null outside a
// host's draw call.
struct DrawContext {
  void* host = nullptr;
};

class DrawDestination {
 public:
  virtual ~DrawDestination() = default;
  virtual std::unique_ptr<PlayerSurface> createSurface(const DrawTarget& target, const qt::Rect& rect) = 0;
  // Resolves a palette index colour (first byte) into RGB.
  virtual uint32_t resolveColour(uint8_t index) = 0;
  // Draws `source` of the surface into `dest` of the context with the ink and resolved colours.
  virtual void drawSurface(const DrawContext& onto, PlayerSurface& surface, const qt::Rect& source, const qt::Rect& dest, int ink,
                           const uint8_t colours[8]) = 0;
};

}  // namespace cinebox
