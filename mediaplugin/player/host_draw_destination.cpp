/*
 * Turns a player's drawing needs into host calls. Surfaces are created through the plug-in context
 * and owned by a wrapper that destroys them. Colour indexes are looked up in the host palette, and
 * a draw call copies a wrapped surface's host image onto a graphics context. One destination is
 * shared by all players and built on the first request.
 */
#include "player/host_draw_destination.h"

#include "frame/offscreen_surface.h"

namespace cinebox {

namespace {

constexpr std::uint32_t kPlayerSurfaceFlags = kSurfaceGraphicsWorld | kSurfaceDib | kSurfaceOwnsGdi;
constexpr std::int32_t kMinimumPlayerDepth = 8;

// A player's surface over one offscreen surface record, which it owns.
class HostSurface : public PlayerSurface {
 public:
  HostSurface(const PluginContext& context, OffscreenSurface* surface)
      : context_(context), surface_(surface) {}
  // The wrapper owns the record, and copying is deleted so two wrappers never destroy the same
  // one.
  ~HostSurface() override { DestroySurface(context_, surface_); }
  HostSurface(const HostSurface&) = delete;
  HostSurface& operator=(const HostSurface&) = delete;

  qt::Rect rect() const override { return surface_->rect; }
  qt::PixelTarget pixels() override {
    const auto view = gdi::dibView(surface_->dibBitmap);
    if (!view || view->rowStep <= 0) return {};
    // Width and height come from the record's rect, not from the bitmap.
    return {view->topRow, int(view->rowStep), surface_->rect.right - surface_->rect.left,
            surface_->rect.bottom - surface_->rect.top, view->bitCount};
  }
  // The colour is red, green, blue and a kind byte, as the sprite's colours come.
  void fill(uint32_t backColor) override {
    // The colour is unpacked low byte first: 0x00332211 becomes {0x11, 0x22, 0x33, 0x00}.
    const std::uint8_t colour[4] = {std::uint8_t(backColor), std::uint8_t(backColor >> 8),
                                    std::uint8_t(backColor >> 16), std::uint8_t(backColor >> 24)};
    FillSurface(context_, surface_, colour, nullptr);
  }
  modlet::HostImage* hostImage() const { return surface_->hostImage; }

 private:
  const PluginContext& context_;
  OffscreenSurface* surface_;
};

modlet::HostRect hostRect(const qt::Rect& r) {
  return {r.top, r.left, r.bottom, r.right};
}

}  // namespace

std::unique_ptr<PlayerSurface> HostDrawDestination::createSurface(const DrawTarget& target,
                                                                  const qt::Rect& rect) {
  modlet::DrawDescription description{};
  // The target's first five words become the host's draw description; a failed creation answers
  // null.
  for (int i = 0; i < 5; ++i) description.words[i] = target.words[i];
  OffscreenSurface* surface =
      CreateCompatibleSurface(context_, kPlayerSurfaceFlags, description, rect, kMinimumPlayerDepth);
  if (!surface) return nullptr;
  return std::make_unique<HostSurface>(context_, surface);
}

uint32_t HostDrawDestination::resolveColour(uint8_t index) {
  std::uint8_t rgb[4] = {};
  modlet::HostValues* values = context_.values();
  if (values) values->ops->paletteColour(values, index, rgb);
  // The result is packed as 0xRRGGBB from the palette's first three bytes; without host values,
  // the zeroed buffer answers 0.
  return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

void HostDrawDestination::drawSurface(const DrawContext& onto, PlayerSurface& surface, const qt::Rect& source,
                                      const qt::Rect& dest, int ink, const uint8_t colours[8]) {
  auto* context = static_cast<modlet::HostDrawingDestination*>(onto.host);
  // Only surfaces made here carry a host image, so any other surface, or one without an image,
  // draws nothing.
  auto* own = dynamic_cast<HostSurface*>(&surface);
  if (!context || !own || !own->hostImage()) return;
  std::uint32_t pair[2];
  // Each group of four colour bytes is packed low byte first into one word, giving the two colours
  // the draw call takes.
  for (int c = 0; c < 2; ++c)
    pair[c] = std::uint32_t(colours[4 * c]) | std::uint32_t(colours[4 * c + 1]) << 8 |
              std::uint32_t(colours[4 * c + 2]) << 16 | std::uint32_t(colours[4 * c + 3]) << 24;
  const modlet::HostRect from = hostRect(source), to = hostRect(dest);
  context->ops->draw(context, &from, own->hostImage(), &to, ink, pair, 0);
}

HostDrawDestination& SharedDrawDestination(const PluginContext& context) {
  // The destination is built with the first context passed and kept for the program's life, and
  // later contexts are ignored. Since only a reference is held, that first context must outlive
  // every use.
  static HostDrawDestination destination(context);
  return destination;
}

}  // namespace cinebox
