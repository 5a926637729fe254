// One live use of a movie: the movie, its controller, the offscreen surface, the time-base
// callbacks and every display setting asked for. Setters only store values and raise dirty flags;
// ApplyPlayerChanges hands them to the movie layer in a fixed order while the player is active.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/cue_points.h"
#include "player/player_event_queue.h"
#include "player/player_mouse.h"
#include "player/player_seams.h"
#include "player/sprite_host.h"
#include "player/vr_binding.h"
#include "quicktime/movie_controller.h"
#include "quicktime/window_port.h"

namespace cinebox {

enum PlayerFlag : uint32_t {
  GeometryDirty = 0x1,
  MatrixDirty = 0x2,
  Active = 0x4,
  Open = 0x8,
  PortDirty = 0x10,
  DirectToStage = 0x20,
  ControllerVisible = 0x80,
  ControllerVisibilityDirty = 0x100,
  ClipDirty = 0x200,
  Crop = 0x400,
  InvertMask = 0x800,
  Video = 0x1000,
  Center = 0x2000,
  SurfaceDirty = 0x8000,
  BackgroundDirty = 0x10000,
  Sound = 0x20000,
  Loop = 0x40000,
  CueListDirty = 0x80000,
  OwnCueList = 0x100000,
  Preload = 0x200000,
  PreloadPending = 0x400000,
  RatePending = 0x800000,
  EditingEnabled = 0x2000000,
  ClipRectSet = 0x4000000,
  ControllerRectSet = 0x8000000,
  VRPassThrough = 0x10000000,
  MediaReset = 0x20000000,
  Drawn = 0x40000000,
};

inline constexpr int32_t kResultFailed = int32_t(0x80040001);
inline constexpr int32_t kResultNoMemory = int32_t(0x80040002);
inline constexpr int32_t kResultNotReady = int32_t(0x80040014);

// The steps of ApplyPlayerChanges, in their order.
enum class PlayerStep {
  ControllerVisibility = 1,
  Preload,
  Matrix,
  Surface,
  Background,
  Port,
  Placement,
  Clip,
  Rate
};

struct PlayerServices {
  PlayerScriptHost* host = nullptr;
  DrawDestination* destination = nullptr;
  const VrBinding* vr = nullptr;
  uint32_t pumpMessage = 0;  // the plug-in's registered "QTMLModletPumpMessage"
};

// Script callbacks a sprite attaches to VR events, by event kind (PlayerEventKind 0-5).
inline constexpr int kVrCallbackCount = 6;

class MoviePlayer {
 public:
  MoviePlayer(PlayerOwner* owner, PlayerServices services);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Every live player, in creation order.
  static const std::vector<MoviePlayer*>& AllPlayers();

  // Lifecycle and flags.
  void SetPlayerFlag(uint32_t bit, bool on);
  bool HasFlag(uint32_t bit) const { return (flags_ & bit) != 0; }
  uint32_t flags() const { return flags_; }
  int32_t EnsurePlayerOpen();
  int32_t OpenPlayer();
  void ClosePlayer();
  int32_t SetPlayerMovie(std::unique_ptr<qt::Movie> movie);
  void SetPlayerActive(bool on);
  // An active player's controller and movie are activated once more (a movie opened since the
  // player became active starts inactive).
  void ReactivatePlayer();
  void ApplyPlayerChanges();
  void ResetPlayerFromAsset();
  void DetachOwner() { owner_ = nullptr; }
  qt::Rect GetNaturalBox();
  bool HasVisualBox() const;
  bool HasMPEGTrack() const;
  const CuePointList* GetPlayerCueList();

  // Playback and time.
  void PlayMovie();
  void StopMovie() { SetPlayerRate(0.0); }
  void SetPlayerRate(double rate);
  qt::Fixed GetPlayerRate();
  void SetTempoScale(double factor);
  void StepMovie(int count);
  void RewindMovie() { GoToTicks(0); }
  void GoToTicks(int32_t ticks);
  int32_t GetTicks();
  qt::TimeValue TicksToMovieTime(int32_t ticks) const;
  int32_t MovieTimeToTicks(qt::TimeValue time) const;
  int32_t GetPlayerTimeScale();
  int32_t GetPlayerDuration();
  int32_t GetTrackCount();
  void SetLoopBounds(int32_t start, int32_t stop);
  void SetPlayerVolume(int16_t volume);
  int16_t GetPlayerVolume();
  void SetPlayerFrameRate(int32_t frameRate);
  void SetEditingEnabled(bool on);
  // Edits through the movie scrap: a cut or copy replaces what it holds, a paste inserts it. A
  // paste the movie refuses answers the movie's code (0 with nothing on the scrap).
  void CutSelection();
  void CopySelection();
  qt::MovieError PasteClipboard();
  void GetSelectionTicks(int32_t& start, int32_t& duration);
  int32_t GetPercentStreamed();
  bool IsMovieDone();
  int32_t PreloadMovie();
  qt::Fixed FirstFrameDuration();
  bool IsStopCallbackArmed() const { return stopCallback_ && stopCallback_->armed(); }
  bool IsCueCallbackArmed() const { return cueCallback_ && cueCallback_->armed(); }
  int32_t nextCue() const { return nextCue_; }
  int32_t lastCue() const { return lastCue_; }

  // Placement, clipping and drawing.
  bool SetSpriteRect(const qt::Rect& rect);
  void SetClipRect(const qt::Rect* rect);
  void SetControllerRect(const qt::Rect* rect);
  void MarkPlacementDirty();
  // The offscreen surface is filled with the back colour again before the next drawing, so what a
  // switched-off track drew does not stay where no other track draws.
  void MarkBackgroundDirty() { raise(BackgroundDirty); }
  void SetMask(std::shared_ptr<qt::Region> mask);
  void SetDrawTarget(const DrawTarget& target);
  void SetBackColor(uint32_t color);
  // The stage window a direct-to-stage player draws into (a GDI window handle).
  void SetDrawWindow(uintptr_t window);
  // Where the controller draws: the stage window's port direct to stage, else the surface.
  qt::PixelTarget GetPlayerPort();
  void SetTransform(double rotation, int32_t translateH, int32_t translateV, double scaleH, double scaleV);
  void TaskPlayer();
  int32_t DrawPlayer(const DrawContext& onto, int ink, const uint8_t colours[8]);
  bool HitTestPlayer(int v, int h) const;
  void SpriteToMoviePoint(int& v, int& h) const;
  void MovieToSpritePoint(int& v, int& h) const;
  qt::Rect placedRect() const { return placedRect_; }
  qt::Rect centredBox() const { return centredBox_; }
  int32_t offsetH() const { return offsetH_; }
  int32_t offsetV() const { return offsetV_; }
  int16_t controllerBarHeight() const { return controllerBarHeight_; }
  int16_t mouseLevel() const { return mouseLevel_; }
  PlayerSurface* surface() const { return surface_.get(); }

  // QuickTime VR (player_vr.cpp): without a VR instance setters do nothing and getters answer
  // their defaults.
  QTVRInstance vrInstance() const { return vrInstance_; }
  void SetVRPan(double degrees);
  void SetVRTilt(double degrees);
  void SetVRFieldOfView(double degrees);
  float GetVRPan() const;
  float GetVRTilt() const;
  float GetVRFieldOfView() const;
  void SetVRWarpMode(int32_t mode);
  int32_t GetVRWarpMode() const;
  void SetVRQuality(int32_t imagingMode, int32_t level);
  int32_t GetVRQuality(int32_t imagingMode) const;
  void SwingVR(double pan, double tilt, double fieldOfView, int16_t speed);
  void NudgeVR(int32_t direction);
  void GoToVRNode(uint32_t node);
  uint32_t GetVRNode() const;
  bool IsVRObjectNode() const;
  uint32_t VRPointToHotSpot(int v, int h) const;
  void EnableVRHotSpot(uint32_t id, bool enable);
  qt::Rect GetVRHotSpotRect(uint32_t id) const;
  void GoToDefaultVRNode(bool request);
  int32_t InstallVRCallback(int index, int32_t symbol);
  int32_t vrCallback(int index) const { return vrCallbacks_[size_t(index)]; }
  bool vrTracking() const { return vrTracking_; }
  bool vrPressInside() const { return vrPressInside_; }
  bool vrNodeEntered() const { return vrNodeEntered_; }

  // Events for scripts (sprite_events.cpp). The anchor is held only while events are sent: a
  // hold kept for as long as the sprite lasts would keep its actor, and so this player, alive.
  using AnchorHold = std::function<std::shared_ptr<void>()>;
  void SetSpriteContext(AnchorHold holdAnchor, std::shared_ptr<SpriteHost> spriteHost, int32_t channel);
  // False when the queue was full and the event was dropped.
  bool QueuePlayerEvent(int32_t kind, int32_t a, int32_t b);
  int32_t DrainPlayerEvents();
  // True when the script cancelled the event.
  bool SendSpriteEvent(int32_t kind, int32_t a, int32_t b);
  std::optional<std::string> ReadScriptResult();
  int32_t SendCueEvent(int32_t index);
  PlayerEventQueue& events() { return events_; }

  // The sprite's settings as stored (read by its script properties).
  double rotation() const { return rotation_; }
  int32_t translateH() const { return translateH_; }
  int32_t translateV() const { return translateV_; }
  double scaleH() const { return scaleH_; }
  double scaleV() const { return scaleV_; }
  int32_t loopStart() const { return loopStart_; }
  int32_t loopStop() const { return loopStop_; }
  void setMouseLevel(int16_t level) { mouseLevel_ = level; }
  bool hasVrInstance() const { return vrInstance_ != nullptr; }

  // Mouse events (player_mouse.cpp): true when the sprite has used the event up.
  bool HandlePlayerMouse(const HostMouseEvent& event, const void* ignored);
  bool PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, uintptr_t window);
  // Forgets the stage window's port and, unless only releasing, gives QuickTime a port for the
  // host's stage window again so it knows the window while the sprite is tracked.
  void AttachStageWindow(bool releaseOnly);
  uintptr_t stageWindow() const { return stageWindow_; }
  // Test and diagnostics seam: sees every message posted.
  void setMessageObserver(std::function<void(uint32_t, uintptr_t, intptr_t)> observer) {
    messageObserver_ = std::move(observer);
  }

  qt::Movie* movie() const { return movie_.get(); }
  qt::MovieController* controller() const { return controller_.get(); }
  // Test and diagnostics seam: called with each ApplyPlayerChanges step that ran.
  void setStepObserver(std::function<void(PlayerStep)> observer) { stepObserver_ = std::move(observer); }

 private:
  void raise(uint32_t bit) { SetPlayerFlag(bit, true); }
  void clear(uint32_t bit) { flags_ &= ~bit; }
  void step(PlayerStep which);
  bool action(int16_t code, intptr_t parameter);
  void copySettings(bool firstCopy);
  void refreshNaturalBox();
  bool actionFilter(int16_t action, void* parameter);

  // QuickTime VR and events.
  const VrRoutines& vr() const;
  void OpenVrInstance();
  int32_t DispatchPlayerEvent(const PlayerEvent& event);
  bool HandleVrMouse(const HostMouseEvent& event);
  bool HandleControllerMouse(const HostMouseEvent& event);
  static qt::OSErr MouseOverProc(QTVRInstance, uint32_t hotSpot, uint32_t flags, intptr_t refCon);
  static void InterceptProc(QTVRInstance, QTVRInterceptRecord* record, intptr_t refCon, bool* cancel);
  static qt::OSErr EnteringNodeProc(QTVRInstance, uint32_t node, intptr_t refCon);
  static qt::OSErr LeavingNodeProc(QTVRInstance, uint32_t from, uint32_t to, bool* cancel, intptr_t refCon);

  // Playback helpers.
  void ApplyRate(qt::Fixed rate);
  void CatchUpCuePoints();
  void RearmCueCallback(bool rebuildForbidden);
  void RearmJumpCallback();
  void RearmStopCallback();
  void OnJump();
  void OnStop();

  // Placement steps.
  void MatrixStep();
  void SurfaceStep();
  void BackgroundStep();
  void PortStep();
  void PlacementStep();
  int32_t ClipStep();
  // The movie clip leaves every pixel of the picture drawn.
  bool clipsNothing(const qt::Region& clip) const;
  void SetMovieRect(qt::Rect rect);
  qt::Rect SurfaceRectNeeded() const;
  void DisposeSurface();
  void DrawController();

  PlayerOwner* owner_;
  PlayerServices services_;
  uint32_t flags_ = 0;
  qt::Rect centredBox_{}, placedRect_{}, spriteRect_{0, 0, 10, 10}, clipRect_{}, controllerRect_{};
  qt::Rect naturalBox_{0, 0, 1, 1};
  int16_t controllerBarHeight_ = 16;
  std::unique_ptr<DrawTarget> drawTarget_;
  std::unique_ptr<PlayerSurface> surface_;
  bool surfaceHoldsPicture_ = false;  // the movie drew a picture into `surface_` at its last draw
  uintptr_t window_ = 0;
  std::unique_ptr<qt::WindowPortRecord, decltype(&qt::destroyPortAssociation)> windowPort_{
      nullptr, &qt::destroyPortAssociation};
  int32_t loopStart_ = 0, loopStop_ = 0;
  qt::Fixed rate_ = 0;
  bool settingRate_ = false;
  qt::Fixed tempoScale_ = qt::kFixed1;
  std::unique_ptr<CuePointList> cueList_;
  qt::TimeCallBack *cueCallback_ = nullptr, *jumpCallback_ = nullptr, *stopCallback_ = nullptr;
  int32_t nextCue_ = 0, lastCue_ = -1;
  std::unique_ptr<qt::Movie> movie_;
  std::unique_ptr<qt::MovieController> controller_;
  QTVRInstance vrInstance_ = nullptr;  // the movie's, not ours to dispose
  std::array<int32_t, kVrCallbackCount> vrCallbacks_{};
  bool vrTracking_ = false, vrPressInside_ = false, vrNodeEntered_ = false;
  PlayerEventQueue events_;
  AnchorHold holdAnchor_;
  std::shared_ptr<SpriteHost> spriteHost_;
  std::shared_ptr<CueSink> cueEventSink_;
  int32_t spriteChannel_ = 0;
  std::function<void(uint32_t, uintptr_t, intptr_t)> messageObserver_;
  uintptr_t stageWindow_ = 0;
  std::unique_ptr<qt::WindowPortRecord, decltype(&qt::destroyPortAssociation)> stagePort_{
      nullptr, &qt::destroyPortAssociation};
  int32_t frameRate_ = 0;
  double rotation_ = 0, scaleH_ = 1.0, scaleV_ = 1.0;
  int32_t translateH_ = 0, translateV_ = 0;
  std::shared_ptr<qt::Region> mask_;
  uint32_t backColor_ = 0;
  int32_t offsetH_ = 0, offsetV_ = 0;
  int16_t mouseLevel_ = 1;
  int16_t volume_ = 255;
  double pendingRate_ = 0;
  std::function<void(PlayerStep)> stepObserver_;
};

}  // namespace cinebox
