// Direct control over a sprite's player: play, stop, step, a movie file of the sprite's own, the
// combined sprite and member properties and a still image.
#include <cstring>

#include "frame/offscreen_surface.h"
#include "frame/path_ref.h"
#include "member/movie_files.h"
#include "player/movie_player.h"
#include "sprite/quicktime_actor.h"
#include "sprite/sprite_values.h"

namespace cinebox {

namespace {

// The counter is shared by all actors and runs 1 to INT16_MAX, then wraps to 1, so it never hands
// out 0, which in movieFileRef_ means no file.
int16_t nextMovieFileRef() {
  static int16_t last = 0;
  last = int16_t(last == INT16_MAX ? 1 : last + 1);
  return last;
}

}  // namespace

void QuickTimeActor::closeMovieFile() {
  movieFileRef_ = 0;
}

modlet::Result QuickTimeActor::SetMovieFile(const char* path) {
  // A URL counts as existing: the server is asked when the movie opens.
  if (!path || !*path || !PathRef::fromText(context_.callback(), path).exists()) return modlet::kBadArgument;
  if (!player_) return modlet::kNotReady;
  // The old file reference is dropped before opening, so it is 0 even when the open below fails.
  closeMovieFile();
  const bool isUrl = memberMedia_ && IsStreamingUrl(*memberMedia_, path);
  std::unique_ptr<qt::Movie> movie = OpenMovieForActor(context_.callback(), path, isUrl);
  if (!movie) return modlet::kBadArgument;  // the player keeps its movie
  // Remote paths get no file reference.
  if (!IsRemotePath(context_.callback(), path)) movieFileRef_ = nextMovieFileRef();
  player_->SetPlayerMovie(std::move(movie));
  player_->EnsurePlayerOpen();
  // kActorNeedsUpdate makes the next Draw reactivate and task the player with the new movie.
  flags_ |= kActorPrivatePlayer | kActorNeedsUpdate;
  // A shared actor's mouse level becomes 2 with a VR instance and 1 without.
  if (flags_ & kActorShared) player_->setMouseLevel(player_->hasVrInstance() ? 2 : 1);
  return modlet::kOk;
}

modlet::Result QuickTimeActor::SetCombinedProp(modlet::Symbol property, const modlet::HostValue* value) {
  modlet::Result result = SetProp(property, value);
  // A property the sprite does not handle goes on to the member, when there is an asset.
  if (result == modlet::kPropertyNotHandled && asset_) result = asset_->setMemberProperty(property, value);
  return result;
}

modlet::Result QuickTimeActor::GetCombinedProp(modlet::Symbol property, modlet::HostValue* out) {
  modlet::HostValues* values = context_.values();
  if (!values) return modlet::kNotReady;
  modlet::Symbol defaultRect = 0;
  values->ops->symbolOfText(values, "defaultRect", &defaultRect);
  // property != 0 keeps a symbol that failed to resolve, and so stayed 0, from matching; these two
  // properties are answered by the player itself.
  if (property != 0 && (property == defaultRect || property == context_.symbol(kSymTrackCount))) {
    if (!player_) return modlet::kNotReady;
    if (property == context_.symbol(kSymTrackCount))
      return values->ops->fromInteger(values, player_->GetTrackCount(), out);
    const qt::Rect box = player_->GetNaturalBox();
    const modlet::HostRect rect{box.top, box.left, box.bottom, box.right};
    return values->ops->fromRect(values, &rect, out);
  }
  modlet::Result result = GetProp(property, out);
  if (result == modlet::kPropertyNotHandled && asset_) result = asset_->getMemberProperty(property, out);
  return result;
}

modlet::Result QuickTimeActor::SetActive(bool on) {
  if (!player_) return modlet::kOutOfMemory;
  // The movie is always set active; only the controller follows on.
  if (player_->movie()) player_->movie()->setActive(true);
  if (player_->controller()) player_->controller()->activate(on);
  return modlet::kOk;
}

modlet::Result QuickTimeActor::TogglePlay() {
  if (!player_) return modlet::kNotReady;
  // The fixed-point rate is converted first; a rate of zero counts as stopped, so the movie plays,
  // and any other rate stops it.
  if (qt::fix2X(player_->GetPlayerRate()) == 0.0)
    player_->PlayMovie();
  else
    player_->StopMovie();
  return modlet::kOk;
}

modlet::Result QuickTimeActor::Play() {
  if (!player_) return modlet::kNotReady;
  player_->PlayMovie();
  return modlet::kOk;
}

modlet::Result QuickTimeActor::Stop() {
  if (!player_) return modlet::kNotReady;
  player_->StopMovie();
  return modlet::kOk;
}

modlet::Result QuickTimeActor::Step(int32_t count) {
  if (!player_) return modlet::kNotReady;
  player_->StepMovie(count);
  return modlet::kOk;
}

modlet::Result QuickTimeActor::SetTempoFactor(double factor) {
  if (!player_) return modlet::kNotReady;
  player_->SetTempoScale(factor);
  return modlet::kOk;
}

modlet::Result QuickTimeActor::GetImage(const modlet::HostRect& rect, std::vector<uint8_t>& pixels) {
  pixels.clear();
  if (!player_) return modlet::kNotReady;
  player_->EnsurePlayerOpen();
  qt::Movie* movie = player_->movie();
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!movie || width <= 0 || height <= 0) return modlet::kNotReady;
  // The surface box starts at the origin with the rect's size, for example 50 by 100 for a
  // 100-wide, 50-high rect.
  const qt::Rect box{0, 0, int16_t(height), int16_t(width)};
  // An oversized surface is caught before creation and reported as kOutOfMemory.
  if (SurfaceSizeError(box, 32) == qt::kMemFullErr) return modlet::kOutOfMemory;
  OffscreenSurface* surface = CreateSurface(context_, kSurfaceGraphicsWorld | kSurfaceDib, box, 32);
  if (!surface) return modlet::kNotReady;
  // The poster, unrotated, at the rectangle's size; the movie's own placement is put back after.
  const qt::MatrixRecord savedMatrix = movie->matrix();
  const qt::Rect savedBox = movie->box();
  movie->setMatrix(qt::identityMatrix());
  movie->setBox(box);
  const bool drawn = DrawMoviePoster(*movie, *surface, box);
  movie->setMatrix(savedMatrix);
  movie->setBox(savedBox);
  if (drawn) {
    // Surface rows can be wider than the rect, so each row is copied on its own: width times 4
    // bytes, for example 400 bytes for a width of 100.
    const std::size_t rowBytes = std::size_t(width) * 4,
                      surfaceRowBytes = std::size_t(surface->header->width) * 4;
    pixels.resize(rowBytes * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels.data() + y * rowBytes,
                  static_cast<const uint8_t*>(surface->bits) + y * surfaceRowBytes, rowBytes);
  }
  DestroySurface(context_, surface);
  // When the poster was not drawn, pixels stays empty and the result is kNotReady.
  return drawn ? modlet::kOk : modlet::kNotReady;
}

}  // namespace cinebox
