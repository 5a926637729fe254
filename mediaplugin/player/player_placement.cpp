// How a player puts its movie on the stage: the placement setters, the dirty-flag steps that
// ApplyPlayerChanges runs for them, drawing, hit testing and point mapping.
#include <cmath>

#include "player/movie_player.h"

namespace cinebox {
namespace {

using qt::Rect;

// Shifts a rectangle so its top-left corner lands on (h, v) and keeps its size: a rectangle with
// left 10, top 5, right 40 and bottom 25 moved to (0, 0) becomes left 0, top 0, right 30, bottom
// 20.
Rect moveTo(const Rect& r, int h, int v) {
  return movedRect(r, h - r.left, v - r.top);
}
// Grows the rectangle downward by `by` pixels to make room for the controller bar under the
// picture; the new bottom is narrowed to 16 bits.
Rect extendDown(Rect r, int by) {
  r.bottom = int16_t(r.bottom + by);
  return r;
}
qt::Region regionOf(const Rect& r) {
  return qt::Region(r);
}

}  // namespace

// Returns whether the rectangle changed, so callers can skip work for an unchanged sprite; a
// change reruns placement on the next ApplyPlayerChanges and makes the movie redraw.
bool MoviePlayer::SetSpriteRect(const Rect& rect) {
  if (rect == spriteRect_) return false;
  spriteRect_ = rect;
  raise(GeometryDirty);
  if (movie_) movie_->invalidate();
  return true;
}

// A non-null rectangle is stored and raises ClipDirty even when it equals the old one; null clears
// the clip only when one was set and otherwise does nothing.
void MoviePlayer::SetClipRect(const Rect* rect) {
  if (rect)
    clipRect_ = *rect;
  else if (!HasFlag(ClipRectSet))
    return;
  SetPlayerFlag(ClipRectSet, rect != nullptr);
  raise(ClipDirty);
}

// Both early returns skip redundant work: the same rectangle is already set, or there is nothing
// to clear.
void MoviePlayer::SetControllerRect(const Rect* rect) {
  if (rect && *rect == controllerRect_ && HasFlag(ControllerRectSet)) return;
  if (!rect && !HasFlag(ControllerRectSet)) return;
  if (rect) controllerRect_ = *rect;
  SetPlayerFlag(ControllerRectSet, rect != nullptr);
  raise(GeometryDirty);
}

void MoviePlayer::MarkPlacementDirty() {
  raise(GeometryDirty);
  raise(ClipDirty);
}

void MoviePlayer::SetMask(std::shared_ptr<qt::Region> mask) {
  mask_ = std::move(mask);
  raise(ClipDirty);
}

// The first target also marks the surface dirty, because SurfaceStep builds the offscreen surface
// from this target; the port is rebuilt only when drawing offscreen.
void MoviePlayer::SetDrawTarget(const DrawTarget& target) {
  if (drawTarget_ && *drawTarget_ == target) return;
  if (drawTarget_) {
    *drawTarget_ = target;
  } else {
    drawTarget_ = std::make_unique<DrawTarget>(target);
    flags_ |= SurfaceDirty;
  }
  if (!HasFlag(DirectToStage)) raise(PortDirty);
}

void MoviePlayer::SetBackColor(uint32_t color) {
  if (color == backColor_) return;
  backColor_ = color;
  raise(BackgroundDirty);
}

// The cached window port belongs to the old window, so it is dropped and GetPlayerPort makes a new
// one on demand; when drawing directly, the controller is detached so it cannot draw into the old
// window before PortStep runs.
void MoviePlayer::SetDrawWindow(uintptr_t window) {
  if (window == window_) return;
  window_ = window;
  windowPort_.reset();
  if (controller_ && HasFlag(DirectToStage)) controller_->setPort({});
  if (HasFlag(DirectToStage)) raise(PortDirty);
}

// When drawing directly, the port association is made on first use and only once a window is set;
// offscreen, the surface's pixels are used, or an empty target before any surface exists.
qt::PixelTarget MoviePlayer::GetPlayerPort() {
  if (HasFlag(DirectToStage)) {
    if (!windowPort_ && window_)
      windowPort_.reset(qt::createPortAssociation(window_, qt::kNoIdleEventsPortFlag));
    return qt::windowPortPixels(windowPort_.get());
  }
  return surface_ ? surface_->pixels() : qt::PixelTarget{};
}

void MoviePlayer::SetTransform(double rotation, int32_t translateH, int32_t translateV, double scaleH,
                               double scaleV) {
  // The doubles are compared exactly, so any change at all reruns the matrix and placement steps.
  if (rotation == rotation_ && translateH == translateH_ && translateV == translateV_ && scaleH == scaleH_ &&
      scaleV == scaleV_)
    return;
  rotation_ = rotation, translateH_ = translateH, translateV_ = translateV, scaleH_ = scaleH,
  scaleV_ = scaleV;
  raise(MatrixDirty);
  raise(GeometryDirty);
}

void MoviePlayer::SetMovieRect(Rect rect) {
  // With the bar hidden and no separate controller rectangle, the rectangle is extended by the
  // bar's height; the controller gets the bounds when it lays out the movie itself, otherwise the
  // movie's box is set.
  if (!HasFlag(ControllerVisible) && !HasFlag(ControllerRectSet))
    rect = extendDown(rect, controllerBarHeight_);
  if (controller_ && !HasFlag(ControllerRectSet))
    controller_->setBounds(rect);
  else if (movie_)
    movie_->setBox(rect);
}

Rect MoviePlayer::SurfaceRectNeeded() const {
  // The offscreen surface size: the movie box moved to the origin, plus the bar height when the
  // bar shows; a fixed 10 by 10 before a movie exists.
  if (!movie_) return Rect{0, 0, 10, 10};
  Rect box = movie_->box();
  Rect r = moveTo(box, 0, 0);
  return HasFlag(ControllerVisible) ? extendDown(r, controllerBarHeight_) : r;
}

void MoviePlayer::MatrixStep() {
  clear(MatrixDirty);
  if (!HasFlag(Active)) return;
  step(PlayerStep::Matrix);
  Rect b = GetNaturalBox();
  // Puts the natural box's centre on the origin: a box with right 320 and bottom 240 gives -160
  // and -120, so the picture spans -160 to 160 across; the `<< 16` turns these into Fixed values.
  int halfW = b.right / -2, halfH = b.bottom / -2;
  centredBox_ = movedRect(moveTo(b, 0, 0), halfW, halfH);
  qt::MatrixRecord m = qt::identityMatrix();
  qt::translateMatrix(m, halfW << 16, halfH << 16);
  // Scaling applies only in Crop mode, and rotation is skipped for a VR instance.
  if (HasFlag(Crop) && (scaleH_ != 1.0 || scaleV_ != 1.0))
    qt::scaleMatrix(m, qt::x2Fix(scaleH_), qt::x2Fix(scaleV_), 0, 0);
  if (rotation_ != 0.0 && !vrInstance_) qt::rotateMatrix(m, qt::x2Fix(rotation_), 0, 0);
  if (translateH_ != 0 || translateV_ != 0) qt::translateMatrix(m, translateH_ << 16, translateV_ << 16);
  if (movie_) {
    movie_->setMatrix(m);
    // After the matrix is set, the movie's own box gives the transformed bounds, replacing the box
    // computed above.
    centredBox_ = movie_->box();
    if (controller_) controller_->movieChanged();
  }
  // Offscreen, the movie is drawn with its top-left at the surface origin, and a surface that no
  // longer contains the needed rectangle is marked for rebuilding.
  if (!HasFlag(DirectToStage)) {
    Rect r = moveTo(centredBox_, 0, 0);
    if (HasFlag(ControllerVisible)) r = extendDown(r, controllerBarHeight_);
    placedRect_ = r;
    SetMovieRect(r);
    Rect needed = SurfaceRectNeeded();
    bool fits = surface_ && surface_->rect().left <= needed.left && surface_->rect().right >= needed.right &&
                surface_->rect().top <= needed.top && surface_->rect().bottom >= needed.bottom;
    if (!fits) flags_ |= SurfaceDirty;
  }
  raise(GeometryDirty);
}

// Detaches the controller when its port points at this surface's pixels, so it never keeps a pixel
// base that the reset frees.
void MoviePlayer::DisposeSurface() {
  if (surface_ && controller_ && controller_->port().base == surface_->pixels().base)
    controller_->setPort({});
  surface_.reset();
}

void MoviePlayer::SurfaceStep() {
  DisposeSurface();
  if (!HasFlag(Active)) return;
  step(PlayerStep::Surface);
  if (!HasFlag(DirectToStage)) {
    // SurfaceDirty stays raised here, so ApplyPlayerChanges tries again later.
    if (!drawTarget_ || !services_.destination) return;  // retried on the next pass
    surface_ = services_.destination->createSurface(*drawTarget_, SurfaceRectNeeded());
    // A new surface needs its port rebuilt and its background filled.
    raise(PortDirty);
  }
  clear(SurfaceDirty);
  raise(BackgroundDirty);
}

void MoviePlayer::BackgroundStep() {
  clear(BackgroundDirty);
  if (!HasFlag(Active)) return;
  step(PlayerStep::Background);
  if (surface_) surface_->fill(backColor_);
  // The surface now shows only the background, so DrawController need not clear it again after an
  // empty draw.
  surfaceHoldsPicture_ = false;
}

void MoviePlayer::PortStep() {
  qt::PixelTarget port = GetPlayerPort();
  // PortDirty stays raised until the window port or the surface exists.
  if (HasFlag(DirectToStage) ? !windowPort_ : !surface_) return;
  step(PlayerStep::Port);
  clear(PortDirty);
  if (controller_) controller_->setPort(port);
  // The VR back buffer follows the port's pixel depth.
  if (vrInstance_) vr().QTVRSetBackBufferPrefs(vrInstance_, 0, 0, uint32_t(port.depth), 0);
}

void MoviePlayer::PlacementStep() {
  clear(GeometryDirty);
  if (!HasFlag(Active)) return;
  step(PlayerStep::Placement);
  if (HasFlag(ControllerRectSet) && controller_) controller_->setBounds(controllerRect_);
  Rect natural = naturalBox_;
  // Offscreen, the picture is not moved: only the offset from surface to sprite is worked out.
  // With Center, a sprite spanning 100 to 300 and r spanning 0 to 320 give offsetH_ = (400 - 320)
  // / 2 = 40.
  if (!HasFlag(DirectToStage)) {
    Rect r = movedRect(natural, -centredBox_.left - rectWidth(natural) / 2,
                       -centredBox_.top - rectHeight(natural) / 2);
    if (HasFlag(Center)) {
      offsetH_ = (spriteRect_.left + spriteRect_.right - r.left - r.right) / 2;
      offsetV_ = (spriteRect_.top + spriteRect_.bottom - r.top - r.bottom) / 2;
    } else {
      offsetH_ = spriteRect_.left - r.left;
      offsetV_ = spriteRect_.top - r.top;
    }
    return;
  }
  // Without Crop the movie is stretched to the sprite rectangle.
  if (!HasFlag(Crop)) {
    SetMovieRect(spriteRect_);
    placedRect_ = spriteRect_;
  } else {
    // centredBox_ lies around the origin, so adding half the natural size puts its left edge on
    // the sprite's: a 320-wide box at -160 to 160 with sprite left 100 moves by 260 to 100 to 420.
    Rect r = centredBox_;
    if (HasFlag(Center))
      r = movedRect(r, (spriteRect_.left + spriteRect_.right) / 2,
                    (spriteRect_.top + spriteRect_.bottom) / 2);
    else
      r = movedRect(r, spriteRect_.left + rectWidth(natural) / 2, spriteRect_.top + rectHeight(natural) / 2);
    if (HasFlag(ControllerVisible)) r = extendDown(r, controllerBarHeight_);
    SetMovieRect(r);
    placedRect_ = r;
  }
  raise(ClipDirty);
}

// Always returns 0; the clip only matters when drawing directly, because offscreen the sprite
// crops the picture when it draws.
int32_t MoviePlayer::ClipStep() {
  clear(ClipDirty);
  if (!HasFlag(Active)) return 0;
  step(PlayerStep::Clip);
  if (!controller_) return 0;
  auto whole = std::make_shared<qt::Region>();
  std::shared_ptr<qt::Region> second;
  if (!HasFlag(Video)) {
    controller_->setClip(whole, whole);  // empty: the image is hidden
    return 0;
  }
  if (!HasFlag(DirectToStage)) {
    controller_->setClip(nullptr, nullptr);
    return 0;
  }
  // The mask is in sprite-local coordinates: it is cut to the sprite's size, inverted within the
  // sprite by XOR when InvertMask is set, then moved onto the stage.
  if (mask_) {
    Rect s = moveTo(spriteRect_, 0, 0);
    *whole = regionOf(s) & *mask_;
    if (HasFlag(InvertMask)) *whole = *whole ^ regionOf(s);
    whole->offset(spriteRect_.left, spriteRect_.top);
  } else if (HasFlag(ClipRectSet)) {
    // The controller rectangle's area is taken out of the visible clip by XOR, and a separate
    // region is then built for the first argument of setClip.
    Rect a = qt::commonRect(spriteRect_, clipRect_);
    Rect b = HasFlag(ControllerRectSet) ? qt::commonRect(controllerRect_, a) : Rect{};
    *whole = emptyRect(&b) ? regionOf(a) : regionOf(a) ^ regionOf(b);
    if (HasFlag(ControllerRectSet))
      second = std::make_shared<qt::Region>(*whole ^ regionOf(qt::commonRect(controllerRect_, clipRect_)));
  } else {
    *whole = HasFlag(ControllerRectSet) ? regionOf(spriteRect_) ^ regionOf(controllerRect_)
                                        : regionOf(spriteRect_);
    if (HasFlag(ControllerRectSet)) second = std::make_shared<qt::Region>(controllerRect_);
  }
  // A clip that covers the whole picture is passed as null for the second argument.
  controller_->setClip(second ? second : whole, clipsNothing(*whole) ? nullptr : whole);
  return 0;
}

bool MoviePlayer::clipsNothing(const qt::Region& clip) const {
  // A clip that is one rectangle holding the whole picture leaves every pixel drawn: the movie
  // then copies its picture whole instead of asking the region about each run.
  if (!movie_) return false;
  const Rect bounds = clip.bounds(), box = movie_->box();
  // False without a movie; true only when the region is exactly its bounding rectangle and that
  // rectangle holds the whole movie box.
  return clip == qt::Region(bounds) && qt::commonRect(bounds, box) == box;
}

void MoviePlayer::DrawController() {
  if (!controller_) return;
  if (HasFlag(DirectToStage) && windowPort_) {
    // The stage window's pixels may have moved since the port step.
    qt::syncPortWithWindow(windowPort_.get());
    qt::PixelTarget pixels = qt::windowPortPixels(windowPort_.get());
    const qt::PixelTarget& current = controller_->port();
    if (pixels.base != current.base || pixels.width != current.width || pixels.height != current.height)
      controller_->setPort(pixels);
  }
  // Whether this draw produced a picture is remembered so the next empty draw knows if the surface
  // still shows an old one.
  const bool drawn = controller_->draw();
  // A time without a picture (an empty edit) leaves an offscreen surface as it was made, so the sprite
  // shows there what it shows drawn directly: nothing, not the last picture drawn.
  if (!drawn && surfaceHoldsPicture_ && surface_ && !HasFlag(DirectToStage)) {
    surface_->fill(backColor_);
    controller_->draw();  // its bar, when it shows one
  }
  surfaceHoldsPicture_ = drawn;
  // With a separate controller rectangle the movie is also given time to run its task.
  if (HasFlag(ControllerRectSet) && movie_) movie_->task();
}

// Only active players apply pending changes and draw; Drawn records that a draw happened.
void MoviePlayer::TaskPlayer() {
  if (!HasFlag(Active)) return;
  ApplyPlayerChanges();
  DrawController();
  flags_ |= Drawn;
}

int32_t MoviePlayer::DrawPlayer(const DrawContext& onto, int ink, const uint8_t colours[8]) {
  if (!HasFlag(Active)) return 0;
  ApplyPlayerChanges();
  // Returns kResultNotReady until a surface exists, such as while the draw target or destination
  // is still missing.
  if (!surface_) return kResultNotReady;
  flags_ |= Drawn;
  // Ink 8 is drawn as ink 0.
  if (ink == 8) ink = 0;
  ApplyPlayerChanges();
  DrawController();
  if (!HasFlag(Video)) return 0;
  Rect dest, source;
  // With Crop, dest is the placed picture moved by the offset and cut to the sprite, and source is
  // that same area back in surface coordinates.
  if (HasFlag(Crop)) {
    dest = qt::commonRect(movedRect(placedRect_, offsetH_, offsetV_), spriteRect_);
    source = movedRect(dest, -offsetH_, -offsetV_);
  } else {
    dest = spriteRect_;
    source = placedRect_;
  }
  uint8_t resolved[8];
  std::copy(colours, colours + 8, resolved);
  // Two four-byte colours: a fourth byte of 0 marks the first byte as an index that the
  // destination resolves to RGB, e.g. 0x336699 gives 0x33, 0x66, 0x99 and a fourth byte of 1.
  for (int c = 0; c < 2; ++c) {
    uint8_t* colour = resolved + 4 * c;
    if (colour[3] != 0 || !services_.destination) continue;
    uint32_t rgb = services_.destination->resolveColour(colour[0]);
    colour[0] = uint8_t(rgb >> 16), colour[1] = uint8_t(rgb >> 8), colour[2] = uint8_t(rgb), colour[3] = 1;
  }
  if (services_.destination) services_.destination->drawSurface(onto, *surface_, source, dest, ink, resolved);
  vrNodeEntered_ = false;
  return 0;
}

bool MoviePlayer::HitTestPlayer(int v, int h) const {
  bool inside = rectContains(spriteRect_, v, h);
  // The mask changes hit testing only when drawing directly, and it is tested in sprite-local
  // coordinates.
  if (!inside || !mask_ || !HasFlag(DirectToStage)) return inside;
  bool inMask = mask_->contains(v - spriteRect_.top, h - spriteRect_.left);
  return HasFlag(InvertMask) ? !inMask : inMask;
}

// On an empty sprite rectangle or natural box the point is left as it is.
void MoviePlayer::SpriteToMoviePoint(int& v, int& h) const {
  if (HasFlag(DirectToStage) || emptyRect(&spriteRect_) || emptyRect(&naturalBox_)) return;
  // Scales the offset into the sprite to the natural size: sprite left 100 and width 200 with
  // natural right 320 map h = 150 to 50 / 200 * 320 = 80.
  h = int(std::trunc(double(h - spriteRect_.left) / rectWidth(spriteRect_) * naturalBox_.right));
  v = int(std::trunc(double(v - spriteRect_.top) / rectHeight(spriteRect_) * naturalBox_.bottom));
}

// The inverse of SpriteToMoviePoint: h = 80 maps back to 80 / 320 * 200 + 100 = 150; like it, it
// leaves points unchanged when drawing directly.
void MoviePlayer::MovieToSpritePoint(int& v, int& h) const {
  if (HasFlag(DirectToStage) || emptyRect(&spriteRect_) || emptyRect(&naturalBox_)) return;
  h = int(std::trunc(double(h) / naturalBox_.right * rectWidth(spriteRect_) + spriteRect_.left));
  v = int(std::trunc(double(v) / naturalBox_.bottom * rectHeight(spriteRect_) + spriteRect_.top));
}

}  // namespace cinebox
