// The demo host's stage: a window surface that direct-to-stage sprites draw into, an offscreen
// 32-bit stage image the other sprites draw into, and the graphics contexts a sprite is drawn
// with: kind 1 (the window's device context, with an optional window origin), kind 2 (the header
// and bits of the offscreen image) and kind 3 (a memory device context holding it). Each
// context's draw slot copies a host image with ink 0 (copy) or 36 (background transparent:
// pixels of the background colour are skipped); other inks draw as 0.
#pragma once

#include <gdi/gdi.h>

#include <cstdint>
#include <vector>

#include "host/modlet_abi.h"

namespace host {

inline constexpr std::int32_t kInkCopy = 0;
inline constexpr std::int32_t kInkBackgroundTransparent = 36;

class SpriteStage {
 public:
  SpriteStage(int width, int height);
  ~SpriteStage();
  SpriteStage(const SpriteStage&) = delete;
  SpriteStage& operator=(const SpriteStage&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  gdi::Hwnd window() const { return window_; }

  // The context of a kind (1, 2 or 3).
  modlet::HostDrawingDestination* context(std::uintptr_t kind);
  // The window context's origin: drawing at (x, y) lands on pixel (x - originX, y - originY).
  void setWindowOrigin(int x, int y);

  void fillOffscreen(gdi::ColorRef colour);
  void copyOffscreenToWindow();
  // Blue, green, red, unused; top row first.
  const std::vector<std::uint8_t>& windowPixels() const { return windowPixels_; }
  const std::uint8_t* offscreenPixels() const { return static_cast<const std::uint8_t*>(offscreenBits_); }

  struct Context {
    modlet::HostDrawingDestination face;
    SpriteStage* stage;
    std::uintptr_t kind;
  };

 private:
  void drawImage(const Context& context, const modlet::HostRect& source, modlet::HostImage* image,
                 const modlet::HostRect& destination, std::int32_t ink, const std::uint32_t* colours);

  friend struct ContextOps;
  int width_, height_;
  gdi::Hwnd window_;
  std::vector<std::uint8_t> windowPixels_;
  gdi::Hdc windowDc_ = 0;
  gdi::BitmapInfoHeader offscreenHeader_{};
  void* offscreenBits_ = nullptr;
  gdi::Hbitmap offscreenBitmap_ = 0;
  gdi::Hdc offscreenDc_ = 0;
  gdi::Hgdiobj previousBitmap_ = 0;
  Context contexts_[3];
};

}  // namespace host

namespace host {

class ModletHost;

// The host's side of one sprite: the sprite callback an actor is given (redraw and state-changed
// calls counted), its sprite-number interface, and the target a moving sprite reports to.
class SpriteSite {
 public:
  explicit SpriteSite(std::int32_t spriteNumber);
  SpriteSite(const SpriteSite&) = delete;
  SpriteSite& operator=(const SpriteSite&) = delete;

  // From now on the callback also answers the target of the sprite's script messages and the
  // cue sink, and notes what reaches them in the host's transcript, one line each:
  //   VREvent #HANDLER, A[, B]        CueEvent INDEX, MILLISECONDS, "NAME"
  void noteEventsIn(ModletHost& host) { eventHost_ = &host; }

  modlet::HostSpriteCallback* callback() { return &callback_.face; }
  modlet::HostChangeTarget* changeTarget() { return &target_.face; }
  std::int32_t spriteNumber() const { return number_; }
  int redraws() const { return redraws_; }
  int stateChanges() const { return stateChanges_; }
  int changeReports() const { return reports_; }
  // References the actor holds on the callback.
  int references() const { return references_; }

  template <typename Face>
  struct Part {
    Face face;
    SpriteSite* site;
  };

 private:
  friend struct SpriteSiteOps;
  std::int32_t number_;
  int redraws_ = 0, stateChanges_ = 0, reports_ = 0, references_ = 0;
  Part<modlet::HostSpriteCallback> callback_;
  Part<modlet::HostSpriteNumber> numberFace_;
  Part<modlet::HostChangeTarget> target_;
  Part<modlet::HostSpriteMessages> messages_;
  Part<modlet::HostCueSink> cues_;
  ModletHost* eventHost_ = nullptr;
};

}  // namespace host
