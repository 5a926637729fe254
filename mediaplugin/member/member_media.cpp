/*
 * Implements MemberMedia. Each setter stores its value and, unless SetNotify turned notices off,
 * passes a notice to a copy of the actor list and ORs the results. Mask changes drop the cached
 * region, and GetMaskRegion rebuilds it on demand. Players live in two lists: idle_ (owned, ready
 * to lend) and inUse_ (lent out). Facts and cue points are reloaded lazily through a player
 * whenever their state bits are stale. kStateDisposing makes ReleasePlayer and ForgetPlayer do
 * nothing while idle players are being deleted.
 */
#include "member/member_media.h"

#include <algorithm>

#include "member/mask_image.h"
#include "member/movie_files.h"
#include "player/player_script_host.h"
#include "player/track_ref.h"
#include "quicktime/time_math.h"

namespace cinebox {

namespace {

// Removes only the first match, and returns false when the player is absent so callers can answer
// kBadArgument.
bool removeFrom(std::vector<MoviePlayer*>& list, MoviePlayer* player) {
  auto it = std::find(list.begin(), list.end(), player);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

MemberMedia::MemberMedia(const PluginContext& context, modlet::HostMediaFile* mediaFile,
                         PlayerServices services)
    : context_(context), services_(services) {
  // The record takes its own reference to the file here and gives it back in the destructor.
  SetMediaFile(mediaFile);
}

MemberMedia::~MemberMedia() {
  // Teardown order: close the file, delete idle players, drop the mask, release the edited movie,
  // release the media file, then free the cue points.
  if (state_ & kStateFileOpen) closeMovieFile();
  state_ &= ~kStateFileOpen;
  DisposeIdlePlayers();
  maskCache_.reset();
  if (editedMovie_) DropEditedMovie();
  SetMediaFile(nullptr);
  cuePoints_.reset();
  // Players still in use outlive the record: they answer as without an owner from now on and
  // keep cue points of their own.
  for (MoviePlayer* player : inUse_) {
    player->DetachOwner();
    player->SetPlayerFlag(OwnCueList, true);
  }
  inUse_.clear();
  actors_.clear();
}

// ---- settings ------------------------------------------------------------------------------

modlet::Result MemberMedia::SetFlag(uint32_t mask, bool on) {
  // The notice number equals the flag mask, so actors learn which flag changed.
  flags_ = on ? (flags_ | mask) : (flags_ & ~mask);
  return notify(mask);
}

modlet::Result MemberMedia::SetRotation(double degrees) {
  rotation_ = degrees;
  return notify(kNoticeRotation);
}

modlet::Result MemberMedia::SetTranslation(int32_t h, int32_t v) {
  translateH_ = h;
  translateV_ = v;
  return notify(kNoticeTranslation);
}

modlet::Result MemberMedia::SetScale(double h, double v) {
  scaleH_ = h;
  scaleV_ = v;
  return notify(kNoticeScale);
}

modlet::Result MemberMedia::SetFrameRate(int32_t rate) {
  frameRate_ = rate;
  return notify(kNoticeFrameRate);
}

modlet::Result MemberMedia::SetStreaming(bool on) {
  const modlet::Result r = SetFlag(kFlagStreaming, on);
  // Cue points are dropped only when every actor answered kOk, because SetFlag returns the
  // combined notice result.
  if (r == modlet::kOk) DropCuePoints();
  return r;
}

modlet::Result MemberMedia::SetInvertMask(bool on) {
  modlet::Result r = SetFlag(kFlagInvertMask, on);
  // Inverting changes the built region only when the mask follows inversion; both results are ORed
  // together.
  if (flag(kFlagMaskFollowsInvert)) r |= DiscardMaskCache();
  return r;
}

modlet::Result MemberMedia::SetMaskFollowsInvert(bool on) {
  // Both calls always run, and a non-zero result from either one shows in the value returned.
  return SetFlag(kFlagMaskFollowsInvert, on) | DiscardMaskCache();
}

modlet::Result MemberMedia::SetMaskMember(const StoredMemberId& id) {
  maskMemberId_ = id;
  // The mask number set earlier is left as it is; the id and the number are both kept.
  flags_ |= kFlagMaskMember;
  return DiscardMaskCache();
}

modlet::Result MemberMedia::SetMaskMemberNumber(int32_t number) {
  flags_ |= kFlagMaskMember;
  maskMemberNumber_ = number;
  return DiscardMaskCache();
}

modlet::Result MemberMedia::ClearMask() {
  flags_ &= ~kFlagMaskMember;
  return DiscardMaskCache();
}

modlet::Result MemberMedia::DiscardMaskCache() {
  maskCache_.reset();  // players that clip with it keep their own reference
  return notify(kNoticeMask);
}

bool MemberMedia::SetNotify(bool on) {
  const bool previous = notifyActors_;
  notifyActors_ = on;
  return previous;
}

MemberMedia::StoredFields MemberMedia::storedFields() const {
  return {flags_,    frameRate_,        scaleH_,
          scaleV_,   translateH_,       translateV_,
          rotation_, facts_.naturalBox, facts_.controllerHeight};
}

void MemberMedia::restoreStoredFields(const StoredFields& fields, bool withControllerHeight) {
  // Sends no notices and leaves the mask cache alone.
  flags_ = fields.flags;
  frameRate_ = fields.frameRate;
  scaleH_ = fields.scaleH;
  scaleV_ = fields.scaleV;
  translateH_ = fields.translateH;
  translateV_ = fields.translateV;
  rotation_ = fields.rotation;
  facts_.naturalBox = fields.naturalBox;
  if (withControllerHeight) facts_.controllerHeight = fields.controllerHeight;
}

void MemberMedia::restoreOldFields(int32_t frameRate, double scaleH, double scaleV, int32_t translateH,
                                   int32_t translateV, double rotation, const StoredMemberId& maskId,
                                   int32_t maskNumber) {
  frameRate_ = frameRate;
  scaleH_ = scaleH;
  scaleV_ = scaleV;
  translateH_ = translateH;
  translateV_ = translateV;
  rotation_ = rotation;
  // Flags are not touched, so kFlagMaskMember keeps whatever value it had.
  maskMemberId_ = maskId;
  maskMemberNumber_ = maskNumber;
}

std::shared_ptr<qt::Region> MemberMedia::GetMaskRegion() const {
  // Built on the first call after a discard while the flag is set. A null result leaves the cache
  // empty, so the next call tries again.
  if (flag(kFlagMaskMember) && !maskCache_) maskCache_ = BuildMaskRegion(*this);
  return maskCache_;
}

// ---- actors --------------------------------------------------------------------------------

modlet::Result MemberMedia::AddActor(MediaActor* actor) {
  // Duplicates are allowed; RemoveActor removes one entry per call.
  actors_.push_back(actor);
  return modlet::kOk;
}

modlet::Result MemberMedia::RemoveActor(MediaActor* actor) {
  auto it = std::find(actors_.begin(), actors_.end(), actor);
  if (it == actors_.end()) return modlet::kBadArgument;
  actors_.erase(it);
  return modlet::kOk;
}

modlet::Result MemberMedia::NotifyActors(uint32_t notice, uintptr_t argument) {
  modlet::Result all = modlet::kOk;
  // An actor may leave the list while it handles the notice.
  const std::vector<MediaActor*> actors = actors_;
  for (MediaActor* actor : actors) all |= actor->mediaNotice(notice, argument);
  return all;
}

// ---- file and movie ------------------------------------------------------------------------

void MemberMedia::SetMediaFile(modlet::HostMediaFile* file) {
  // The new file gets its reference before the old one is released, so passing the current file
  // again keeps it alive.
  if (file) file->ops->addRef(file);
  if (mediaFile_) mediaFile_->ops->release(mediaFile_);
  mediaFile_ = file;
}

void MemberMedia::SetFileName(const std::string& path) {
  // The edited movie and idle players go first, then the open file. The state bits are then
  // rebuilt: open, failed and edited are cleared, and the file-name bit is set.
  if (state_ & kStateEditedMovie) DropEditedMovie();
  DisposeIdlePlayers();
  closeMovieFile();
  MarkInfoStale();
  state_ = (state_ & ~(kStateFileOpen | kStateOpenFailed | kStateEditedMovie | kStateEditedMovieToo)) |
           kStateFileNameSet;
  fileName_ = path;
  notify(kNoticeFileName);
}

modlet::Result MemberMedia::SetEditedMovie(EditedMovieActor* actor) {
  // Retained before the old actor is released, so setting the same actor again is harmless.
  if (actor) actor->retain();
  if (editedMovie_) editedMovie_->releaseReference();
  editedMovie_ = actor;
  DisposeIdlePlayers();
  MarkInfoStale();
  state_ |= kStateEditedMovie | kStateEditedMovieToo;
  notify(kNoticeEditedMovie);
  return modlet::kOk;
}

modlet::Result MemberMedia::DropEditedMovie() {
  if (editedMovie_) editedMovie_->releaseReference();
  editedMovie_ = nullptr;
  DisposeIdlePlayers();
  MarkInfoStale();
  state_ &= ~(kStateEditedMovie | kStateEditedMovieToo);
  notify(kNoticeEditedMovie);
  return modlet::kOk;
}

void MemberMedia::setOpenMovie(const std::string& path, int16_t resourceId) {
  openMoviePath_ = path;
  movieResourceId_ = resourceId;
}

void MemberMedia::closeMovieFile() {
  openMoviePath_.clear();
  movieResourceId_ = 0;
}

// ---- movie facts ---------------------------------------------------------------------------

const MovieFacts& MemberMedia::facts() {
  if (state_ & kStateInfoStale) RefreshInfo(nullptr);
  return facts_;
}

modlet::Result MemberMedia::RefreshInfo(MoviePlayer* player) {
  // Cleared before AcquirePlayer, because NewPlayer calls RefreshInfo itself while the info is
  // stale and would otherwise recurse.
  state_ &= ~kStateInfoStale;
  if (!player) player = AcquirePlayer(true);
  if (!player) {
    // Marked stale again, so the next facts() call retries.
    state_ |= kStateInfoStale;
    return modlet::kNotReady;
  }
  player->EnsurePlayerOpen();
  if (qt::Movie* movie = player->movie()) {
    facts_.naturalBox = player->GetNaturalBox();
    facts_.timeScale = movie->timeScale();
    facts_.trackCount = movie->trackCount();
    // Converted to ticks from the movie's own time scale; a non-positive scale gives 0.
    facts_.duration =
        movie->timeScale() > 0 ? qt::rescaleTimeTo32(movie->duration(), 60, movie->timeScale()) : 0;
    facts_.isVR = player->vrInstance() != nullptr;
  }
  // Read even when the player has no movie.
  facts_.controllerHeight = player->controllerBarHeight();
  // Returns the player to the idle list. A player passed in by NewPlayer is not listed yet, so
  // this fails and leaves it where it is.
  ReleasePlayer(player);
  return modlet::kOk;
}

modlet::Result MemberMedia::RefreshCuePoints(MoviePlayer* player) {
  // GetAnyPlayer moves no player between lists. The stale bit is cleared even when no player is
  // found, so cuePoints() does not retry until DropCuePoints or MarkInfoStale sets it again.
  if (!player) player = GetAnyPlayer(true);
  state_ &= ~kStateCuesStale;
  if (!player) return modlet::kNotReady;
  player->EnsurePlayerOpen();
  cuePoints_ = LoadCuePoints(*player, streams());
  return modlet::kOk;
}

modlet::Result MemberMedia::DropCuePoints() {
  cuePoints_.reset();
  state_ |= kStateCuesStale;
  return modlet::kOk;
}

modlet::Result MemberMedia::MarkInfoStale() {
  DropCuePoints();
  state_ |= kStateInfoStale;
  return modlet::kOk;
}

// ---- the player pool -----------------------------------------------------------------------

MoviePlayer* MemberMedia::NewPlayer() {
  // With nothrow, a failed allocation yields null instead of throwing.
  auto* player = new (std::nothrow) MoviePlayer(this, services_);
  if (!player) return nullptr;
  // Not listed yet, so RefreshInfo's hand-back leaves it where it is.
  if (state_ & kStateInfoStale) RefreshInfo(player);
  inUse_.push_back(player);
  return player;
}

MoviePlayer* MemberMedia::GetAnyPlayer(bool create) {
  // Borrows without lending: the first idle player, else the first in-use one. A newly made player
  // is put on the idle list at once.
  if (!idle_.empty()) return idle_.front();
  if (!inUse_.empty()) return inUse_.front();
  if (!create) return nullptr;
  MoviePlayer* player = NewPlayer();
  if (player) ReleasePlayer(player);
  return player;
}

MoviePlayer* MemberMedia::AcquirePlayer(bool create) {
  if (!idle_.empty()) {
    // Takes the most recently released idle player.
    MoviePlayer* player = idle_.back();
    idle_.pop_back();
    inUse_.push_back(player);
    return player;
  }
  return create ? NewPlayer() : nullptr;
}

modlet::Result MemberMedia::ReleasePlayer(MoviePlayer* player) {
  // While DisposeIdlePlayers runs, this returns kOk without touching either list.
  if (state_ & kStateDisposing) return modlet::kOk;
  if (!removeFrom(inUse_, player)) return modlet::kBadArgument;
  idle_.push_back(player);
  return modlet::kOk;
}

modlet::Result MemberMedia::ForgetPlayer(MoviePlayer* player) {
  if (state_ & kStateDisposing) return modlet::kOk;
  if (removeFrom(inUse_, player) || removeFrom(idle_, player)) return modlet::kOk;
  return modlet::kBadArgument;
}

void MemberMedia::DisposeIdlePlayers() {
  state_ |= kStateDisposing;
  std::vector<MoviePlayer*> idle;
  // idle_ is emptied before any delete, so nothing can find a player while it is being destroyed.
  idle.swap(idle_);
  for (MoviePlayer* player : idle) delete player;
  // Players still lent out keep cue points of their own from now on.
  for (MoviePlayer* player : inUse_) player->SetPlayerFlag(OwnCueList, true);
  state_ &= ~kStateDisposing;
}

// ---- PlayerOwner ---------------------------------------------------------------------------

std::unique_ptr<qt::Movie> MemberMedia::newMovieInstance() {
  return OpenMemberMovie(*this);
}

PlayerSettings MemberMedia::settings() const {
  PlayerSettings s;
  s.directToStage = flag(kFlagDirectToStage);
  s.crop = flag(kFlagCrop);
  s.invertMask = flag(kFlagInvertMask);
  s.video = flag(kFlagVideo);
  s.center = flag(kFlagCenter);
  s.loop = flag(kFlagLoop);
  s.preload = flag(kFlagPreload);
  s.controller = flag(kFlagController);
  s.sound = flag(kFlagSound);
  s.frameRate = frameRate_;
  s.rotation = rotation_;
  s.scaleH = scaleH_;
  s.scaleV = scaleV_;
  s.translateH = translateH_;
  s.translateV = translateV_;
  // May build the mask region from the mask member's picture.
  s.mask = GetMaskRegion();
  return s;
}

const CuePointList* MemberMedia::cuePoints() {
  if (state_ & kStateCuesStale) RefreshCuePoints(nullptr);
  return cuePoints_.get();
}

bool MemberMedia::streams() const {
  return IsStreamingUrl(*this, fileName_);
}

int32_t MemberMedia::preloadRam() const {
  // The value comes from the host's script engine, not from this record.
  return SharedScriptHost(context_).integerValue("the preloadRam");
}

}  // namespace cinebox
