// The member's thumbnail: its poster picture rendered once into an offscreen surface and then
// only copied, scaled to fit, into the host's window.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>
#include <quicktime/movie_types.h>

namespace cinebox {

class MemberMedia;
class PluginContext;
struct OffscreenSurface;

// Fits `box` into `target` keeping its aspect, centred, in the target's own coordinates.
void FitRect(const qt::Rect& target, qt::Rect& box);

inline constexpr modlet::Result kThumbnailDrawn = 0;
inline constexpr modlet::Result kThumbnailNone = 1;  // the host shows its own picture

class Thumbnail {
 public:
  // The surface is made and freed with the context's allocator.
  explicit Thumbnail(const PluginContext& context) : context_(context) {}
  ~Thumbnail() { freeSurface(); }
  Thumbnail(const Thumbnail&) = delete;
  Thumbnail& operator=(const Thumbnail&) = delete;

  // 0 drawn, 1 nothing drawn, 0x80040002 when memory or the movie's picture was missing.
  modlet::Result Draw(MemberMedia& member, modlet::HostDrawingDestination* context,
                      const modlet::HostRect& rect, bool ready);
  // The media changed: the next Draw renders again.
  void Discard() {
    freeSurface();
    attempted_ = false;
  }
  bool attempted() const { return attempted_; }
  const OffscreenSurface* surface() const { return surface_; }

 private:
  void freeSurface();
  modlet::Result render(MemberMedia& member, const modlet::DrawDescription& description,
                        const qt::Rect& target);

  const PluginContext& context_;
  OffscreenSurface* surface_ = nullptr;
  bool attempted_ = false;
};

}  // namespace cinebox
