/*
 * Renders a member's poster picture once into an offscreen surface sized to fit the first target,
 * then stretches that surface into each later target. FitRect gives the aspect-keeping, centred
 * box for both the render and every copy. attempted_ and surface_ together gate the work: an
 * attempt that ends without a surface makes later Draw calls return kThumbnailNone at once until
 * Discard resets them. Any result other than drawn frees the surface.
 */
#include "member/thumbnail.h"

#include <quicktime/quickdraw.h>

#include "frame/offscreen_surface.h"
#include "member/member_media.h"
#include "member/movie_files.h"

namespace cinebox {

namespace {

qt::Rect toQRect(const modlet::HostRect& r) {
  // Each coordinate is narrowed to 16 bits.
  return {std::int16_t(r.top), std::int16_t(r.left), std::int16_t(r.bottom), std::int16_t(r.right)};
}

bool describe(modlet::HostDrawingDestination* context, modlet::DrawDescription& out) {
  // Cleared first, so a null or failing destination leaves an all-zero description.
  out = {};
  return context && context->ops->nativeDescription(context, &out) == modlet::kOk;
}

}  // namespace

void FitRect(const qt::Rect& target, qt::Rect& box) {
  const int targetWidth = qt::rectWidth(target), targetHeight = qt::rectHeight(target);
  const int boxWidth = qt::rectWidth(box), boxHeight = qt::rectHeight(box);
  const double targetAspect = targetWidth ? double(targetHeight) / targetWidth : 0.0;
  const double boxAspect = boxWidth ? double(boxHeight) / boxWidth : 0.0;
  qt::Rect r{0, 0, std::int16_t(targetHeight), std::int16_t(targetWidth)};
  // A box flatter than the target takes the full width and scales its height; otherwise it takes
  // the full height and scales its width. For 320 x 240 into 100 x 100, the box becomes 100 x 75.
  if (boxAspect < targetAspect) {
    if (boxWidth) r.bottom = std::int16_t(std::int64_t(boxHeight) * targetWidth / boxWidth);
  } else if (boxHeight) {
    r.right = std::int16_t(std::int64_t(boxWidth) * targetHeight / boxHeight);
  }
  // r starts at the origin, so centring it yields target-relative coordinates.
  box = qt::movedRect(r, (targetWidth - r.right) / 2, (targetHeight - r.bottom) / 2);
}

modlet::Result Thumbnail::render(MemberMedia& member, const modlet::DrawDescription& description,
                                 const qt::Rect& target) {
  member.GetAnyPlayer(true);
  std::unique_ptr<qt::Movie> movie = OpenMemberMovie(member);
  if (!movie) return modlet::kOutOfMemory;
  qt::Rect box = movie->box();
  if (box.right <= 0 || box.bottom <= 0) return kThumbnailNone;
  FitRect(target, box);
  // Moved to the origin so the movie draws at the surface's top-left.
  box = qt::movedRect(box, -box.left, -box.top);
  if (qt::rectWidth(box) <= 0 || qt::rectHeight(box) <= 0) return kThumbnailNone;
  movie->setBox(box);
  // The surface has the size fitted to this first target; later targets get it scaled, not
  // re-rendered.
  surface_ = CreateCompatibleSurface(context_, kSurfaceGraphicsWorld | kSurfaceDib, description, box, 16);
  if (!surface_) return modlet::kOutOfMemory;
  return DrawMoviePoster(*movie, *surface_, box) ? kThumbnailDrawn : modlet::kOutOfMemory;
}

modlet::Result Thumbnail::Draw(MemberMedia& member, modlet::HostDrawingDestination* context,
                               const modlet::HostRect& rect, bool ready) {
  const qt::Rect target = toQRect(rect);
  modlet::Result result = kThumbnailNone;
  modlet::DrawDescription description{};
  // Skipped when an earlier attempt left no surface, as well as when the media is not ready, not
  // valid or has no description.
  if (!(attempted_ && !surface_) && ready && IsMediaValid(member) && describe(context, description)) {
    result = surface_ ? kThumbnailDrawn : render(member, description, target);
    if (result == kThumbnailDrawn) {
      // The cached surface's size is refitted to this call's target.
      qt::Rect fitted{surface_->rect.top, surface_->rect.left, surface_->rect.bottom, surface_->rect.right};
      FitRect(target, fitted);
      if (qt::rectWidth(fitted) <= 0 || qt::rectHeight(fitted) <= 0) {
        result = kThumbnailNone;
      } else {
        // The fitted box is offset by the target's top-left, because FitRect returns coordinates
        // relative to the target.
        gdi::stretchDIBits(gdi::Hdc(description.words[1]), target.left + fitted.left, target.top + fitted.top,
                           qt::rectWidth(fitted), qt::rectHeight(fitted), 0, 0,
                           surface_->rect.right - surface_->rect.left,
                           surface_->rect.bottom - surface_->rect.top, surface_->bits, surface_->header,
                           gdi::kDibRgbColors, gdi::kSrcCopy);
      }
    }
  }
  if (result != kThumbnailDrawn) freeSurface();
  attempted_ = true;
  return result;
}

void Thumbnail::freeSurface() {
  if (surface_) DestroySurface(context_, surface_);
  surface_ = nullptr;
}

}  // namespace cinebox
