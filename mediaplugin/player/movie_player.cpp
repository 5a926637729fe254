/*
 * Runs each movie player's lifecycle: a registry of live players, and opening a movie with its
 * controller and time-base callbacks. It also closes the movie again and provides the flag setter
 * whose side effects raise the dirty bits that ApplyPlayerChanges works off in a fixed order.
 * Settings given before opening wait in flags and fields and are pushed when the controller
 * exists.
 */
#include "player/movie_player.h"

#include <algorithm>

#include "player/track_ref.h"

namespace cinebox {
namespace {

// The registry is built on first use. Constructors append and destructors erase, which keeps it in
// creation order.
std::vector<MoviePlayer*>& livePlayers() {
  static std::vector<MoviePlayer*> players;
  return players;
}

}  // namespace

// Targets of kind 1 or 3 compare two more words, and kind 2 compares three; any other kind
// compares unequal.
bool operator==(const DrawTarget& a, const DrawTarget& b) {
  if (a.words[0] != b.words[0]) return false;
  switch (a.words[0]) {
    case 1:
    case 3:
      return a.words[1] == b.words[1] && a.words[2] == b.words[2];
    case 2:
      return a.words[1] == b.words[1] && a.words[2] == b.words[2] && a.words[3] == b.words[3];
    default:
      return false;
  }
}

MoviePlayer::MoviePlayer(PlayerOwner* owner, PlayerServices services) : owner_(owner), services_(services) {
  SetPlayerFlag(Video, true);
  livePlayers().push_back(this);
}

MoviePlayer::~MoviePlayer() {
  // Closing without clearing Open, then the rest in the documented order.
  controller_.reset();
  if (movie_) {
    for (auto* callBack : {cueCallback_, jumpCallback_, stopCallback_})
      if (callBack) movie_->timeBase().disposeCallBack(callBack);
  }
  movie_.reset();
  cueList_.reset();
  drawTarget_.reset();
  mask_.reset();
  surface_.reset();
  std::erase(livePlayers(), this);
  if (owner_) owner_->forgetPlayer(*this);
}

const std::vector<MoviePlayer*>& MoviePlayer::AllPlayers() {
  return livePlayers();
}

bool MoviePlayer::action(int16_t code, intptr_t parameter) {
  // Without a controller, before opening or after closing, the action is dropped and false is
  // answered. This is why OpenPlayer resends volume, looping and frame rate.
  return controller_ && controller_->doAction(code, reinterpret_cast<void*>(parameter));
}

void MoviePlayer::SetPlayerFlag(uint32_t bit, bool on) {
  // Setting or clearing a bit both run the side effects below. raise routes dirty bits back
  // through here, where they fall to the default case.
  flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
  switch (bit) {
    case DirectToStage:
      raise(PortDirty), raise(GeometryDirty), raise(ClipDirty), raise(MatrixDirty);
      flags_ |= SurfaceDirty;
      break;
    case ControllerVisible:
      raise(ControllerVisibilityDirty);
      flags_ |= GeometryDirty;
      break;
    case Crop:
      raise(GeometryDirty), raise(MatrixDirty);
      flags_ |= ClipDirty;
      break;
    case InvertMask:
    case Center:
      raise(GeometryDirty);
      flags_ |= ClipDirty;
      break;
    case Video:
      flags_ |= ClipDirty;
      break;
    case Preload:
      flags_ |= PreloadPending;
      break;
    case Sound:
      // Turning sound off sends volume 0 but keeps volume_ for when sound comes back on.
      action(qt::kActionSetVolume, on ? volume_ : 0);
      break;
    case Loop:
      action(qt::kActionSetLooping, on);
      break;
    case ControllerRectSet:
      // The controller is detached while a controller rect is set and attached again when it is
      // cleared.
      if (controller_) controller_->setAttached(!on);
      break;
    default:
      break;
  }
}

int32_t MoviePlayer::EnsurePlayerOpen() {
  if (!HasFlag(Open)) OpenPlayer();
  return 0;
}

void MoviePlayer::refreshNaturalBox() {
  // The box is measured under the identity matrix and moved to the origin. For example, left 10,
  // top 20, right 330, bottom 260 gives a 320 by 240 box at 0,0. The old matrix is then restored.
  qt::MatrixRecord saved = movie_->matrix();
  movie_->setMatrix(qt::identityMatrix());
  qt::Rect box = movie_->box();
  naturalBox_ = movedRect(box, -box.left, -box.top);
  movie_->setMatrix(saved);
}

int32_t MoviePlayer::OpenPlayer() {
  if (HasFlag(Open)) return 0;
  // A movie given by SetPlayerMovie is used; otherwise the owner makes one.
  if (!movie_ && owner_) movie_ = owner_->newMovieInstance();
  if (!movie_) return kResultNotReady;
  refreshNaturalBox();
  controller_ = std::make_unique<qt::MovieController>(*movie_, spriteRect_, 0);
  flags_ |= Open;
  controllerBarHeight_ = controller_->barHeight();
  action(qt::kActionSetKeysEnabled, 1);
  controller_->setActionFilter([this](qt::MovieController&, int16_t code, void* parameter,
                                      long) { return actionFilter(code, parameter); },
                               0);
  OpenVrInstance();
  action(qt::kActionSetVolume, HasFlag(Sound) ? volume_ : 0);
  action(qt::kActionSetLooping, HasFlag(Loop));
  action(qt::kActionSetFrameRateInForce, frameRate_ != 0);
  controller_->enableEditing(HasFlag(EditingEnabled));
  // Every dirty bit is raised so the next ApplyPlayerChanges pushes all stored settings to the new
  // movie and controller.
  for (uint32_t bit : {RatePending, ControllerVisibilityDirty, GeometryDirty, MatrixDirty, BackgroundDirty,
                       CueListDirty, PortDirty, PreloadPending})
    raise(bit);
  qt::TimeBase& base = movie_->timeBase();
  // The jump callback is made first so that, when both are due at one service, the cue index is
  // placed at the jump before the cue callback fires from it.
  jumpCallback_ = base.newCallBack(0x8003);
  cueCallback_ = base.newCallBack(0x8001);
  stopCallback_ = base.newCallBack(1);
  RearmJumpCallback();
  RearmCueCallback(false);
  RearmStopCallback();
  return 0;
}

void MoviePlayer::ClosePlayer() {
  vrInstance_ = nullptr;
  controller_.reset();
  if (movie_)
    for (auto* callBack : {cueCallback_, jumpCallback_, stopCallback_})
      if (callBack) movie_->timeBase().disposeCallBack(callBack);
  // The pointers are cleared so a later close or the destructor does not dispose these callbacks
  // again.
  cueCallback_ = jumpCallback_ = stopCallback_ = nullptr;
  movie_.reset();
  cueList_.reset();
  clear(Open);
}

int32_t MoviePlayer::SetPlayerMovie(std::unique_ptr<qt::Movie> movie) {
  ClosePlayer();
  movie_ = std::move(movie);
  clear(Open);
  return 0;
}

void MoviePlayer::SetPlayerActive(bool on) {
  if (HasFlag(Active) == on) return;
  flags_ = on ? (flags_ | Active) : (flags_ & ~Active);
  // MPEG movies keep playing through a deactivation.
  if (!on && HasMPEGTrack()) return;
  if (controller_) controller_->activate(on);
  if (movie_) movie_->setActive(on);
  if (on) {
    RearmCueCallback(false);
    RearmStopCallback();
  }
}

void MoviePlayer::ReactivatePlayer() {
  if (!HasFlag(Active)) return;
  if (controller_) controller_->activate(true);
  if (movie_) movie_->setActive(true);
}

void MoviePlayer::step(PlayerStep which) {
  if (stepObserver_) stepObserver_(which);
}

void MoviePlayer::ApplyPlayerChanges() {
  // This step waits for Open because the controller is dereferenced. Geometry is raised again
  // since the bar's visibility changes the placement done later in the same pass.
  if (HasFlag(ControllerVisibilityDirty) && HasFlag(Open)) {
    step(PlayerStep::ControllerVisibility);
    controller_->setVisible(HasFlag(ControllerVisible));
    raise(GeometryDirty);
    clear(ControllerVisibilityDirty);
  }
  if (HasFlag(PreloadPending) && HasFlag(Preload)) {
    step(PlayerStep::Preload);
    PreloadMovie();
    clear(PreloadPending);
  }
  if (HasFlag(MatrixDirty)) MatrixStep();
  if (HasFlag(SurfaceDirty)) SurfaceStep();
  if (HasFlag(BackgroundDirty)) BackgroundStep();
  if (HasFlag(PortDirty)) PortStep();
  if (HasFlag(GeometryDirty)) PlacementStep();
  if (HasFlag(ClipDirty)) ClipStep();
  // The rate waits for activation, and pendingRate_ is handed over once.
  if (HasFlag(RatePending) && HasFlag(Active)) {
    step(PlayerStep::Rate);
    clear(RatePending);
    SetPlayerRate(pendingRate_);
  }
}

void MoviePlayer::copySettings(bool firstCopy) {
  if (!owner_) return;
  PlayerSettings settings = owner_->settings();
  // Only the first copy takes the display settings. ControllerVisible needs direct-to-stage, and
  // the frame rate stays 0 unless the player draws direct to stage.
  if (firstCopy) {
    SetPlayerFlag(DirectToStage, settings.directToStage);
    SetPlayerFlag(Crop, settings.crop);
    SetPlayerFlag(InvertMask, settings.invertMask);
    SetPlayerFlag(Video, settings.video);
    SetPlayerFlag(Center, settings.center);
    SetPlayerFlag(Loop, settings.loop);
    SetPlayerFlag(Preload, settings.preload);
    SetMask(settings.mask);
    SetPlayerFlag(ControllerVisible, settings.directToStage && settings.controller);
    SetPlayerFrameRate(settings.directToStage ? settings.frameRate : 0);
  }
  SetPlayerFlag(Sound, settings.sound);
  SetTransform(settings.rotation, settings.translateH, settings.translateV, settings.scaleH, settings.scaleV);
}

void MoviePlayer::ResetPlayerFromAsset() {
  // MediaReset marks that settings were copied once, so later resets rewind and refresh only sound
  // and transform.
  bool copiedBefore = HasFlag(MediaReset);
  if (copiedBefore) RewindMovie();
  copySettings(!copiedBefore);
  drawTarget_.reset();
  nextCue_ = 0;
  cueEventSink_.reset();  // the next sprite context brings its own
  tempoScale_ = qt::kFixed1;
  // The level is 3 with VR or an interactive track, else 1; the ?: applies to the whole || test.
  mouseLevel_ = vrInstance_ || (controller_ && (controller_->info() & qt::kInfoHasInteractiveTrack)) ? 3 : 1;
  flags_ |= MediaReset;
}

qt::Rect MoviePlayer::GetNaturalBox() {
  // If opening fails, the initial 0,0,1,1 box is answered.
  EnsurePlayerOpen();
  return naturalBox_;
}

bool MoviePlayer::HasVisualBox() const {
  return !HasFlag(Open) || (rectWidth(naturalBox_) > 0 && rectHeight(naturalBox_) > 0);
}

bool MoviePlayer::HasMPEGTrack() const {
  if (!movie_) return false;
  for (int n = 1; n <= movie_->trackCount(); ++n)
    if (movie_->track(n)->mediaType() == qt::kMpegMedia) return true;
  return false;
}

const CuePointList* MoviePlayer::GetPlayerCueList() {
  // Without OwnCueList, the owner's list is shared. With no owner, the player's own list is used
  // either way; it is loaded only while CueListDirty is set and stays null until then.
  if (!HasFlag(OwnCueList) && owner_) return owner_->cuePoints();
  if (HasFlag(CueListDirty)) {
    cueList_ = LoadCuePoints(*this, owner_ && owner_->streams());
    clear(CueListDirty);
  }
  return cueList_.get();
}

}  // namespace cinebox
