// The movie controller model: a 16-pixel bar drawn by us below the movie, actions that pass an
// installed action filter first, and the controller calls the plug-in issues by number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "quicktime/event_record.h"
#include "quicktime/movie.h"

namespace qt {

// Controller actions (16-bit codes with one parameter).
enum ControllerAction : int16_t {
  kActionPlay = 8,                  // Fixed rate
  kActionGoToTime = 12,             // TimeRecord*
  kActionSetVolume = 14,            // int16
  kActionGetVolume = 15,            // int16*
  kActionStep = 18,                 // int16 count
  kActionSetLooping = 21,           // bool
  kActionSetKeysEnabled = 32,       // bool
  kActionSetFrameRateInForce = 40,  // bool
  kActionGetPlayRate = 42,          // Fixed*
  kActionPrerollAndPlay = 55,       // Fixed rate
};

// Controller calls by number, as component calls reach the controller.
enum ControllerCall : int16_t {
  kCallIsPlayerEvent = 7,
  kCallDoAction = 9,
  kCallSetAttached = 10,
  kCallSetPort = 12,
  kCallSetVisible = 14,
  kCallSetBounds = 17,
  kCallMovieChanged = 20,
  kCallGetCurrentTime = 22,
  kCallDraw = 24,
  kCallActivate = 25,
  kCallIdle = 26,
  kCallEnableEditing = 29,
  kCallGetInfo = 37,
  kCallSetClip = 40,
};

// Information flag: the movie has a track that takes the mouse itself (VR, sprite, vector).
inline constexpr uint32_t kInfoHasInteractiveTrack = 0x400;
inline constexpr int kControllerBarHeight = 16;

struct TimeRecord {
  int64_t value = 0;
  TimeScale scale = 1;
  TimeBase* base = nullptr;
};

class MovieController {
 public:
  // True: the filter handled the action and the controller does nothing more.
  using ActionFilter = std::function<bool(MovieController&, int16_t action, void* parameter, long refCon)>;

  MovieController(Movie& movie, const Rect& bounds, int flags = 0);

  Movie& movie() const { return movie_; }
  bool doAction(int16_t action, void* parameter);
  void setActionFilter(ActionFilter filter, long refCon);
  void setAttached(bool attached);
  bool attached() const { return attached_; }
  void setPort(const PixelTarget& port);
  const PixelTarget& port() const { return port_; }
  void setVisible(bool visible);
  bool visible() const { return visible_; }
  // The bar's height: kControllerBarHeight, or 0 for a movie whose controller type is "none".
  int16_t barHeight() const { return barHeight_; }
  void setBounds(const Rect& bounds);
  Rect bounds() const { return bounds_; }
  void movieChanged();
  TimeValue currentTime(TimeScale& scale) const;
  bool draw();
  void activate(bool on);
  bool active() const { return active_; }
  void idle();
  void enableEditing(bool on) { editing_ = on; }
  bool editingEnabled() const { return editing_; }
  uint32_t info() const;
  void setClip(std::shared_ptr<Region> controllerClip, std::shared_ptr<Region> movieClip);
  // The controller's event call: a press on the bar toggles play (a control-click does not), a
  // press or release on the bar is the controller's (true), a null event gives the movie time.
  bool isPlayerEvent(const EventRecord& event);

  // Editing through the movie's selection; null / error when editing is off.
  std::unique_ptr<Movie> cut();
  std::unique_ptr<Movie> copy() const;
  MovieError paste(const Movie& source);

  int16_t volume() const { return volume_; }
  bool looping() const { return movie_.looping(); }

 private:
  bool perform(int16_t action, void* parameter);
  void layOut();
  Rect barRect() const;
  void drawBar();

  Movie& movie_;
  Rect bounds_{};
  int16_t barHeight_;
  PixelTarget port_;
  ActionFilter filter_;
  long refCon_ = 0;
  bool attached_ = true;
  bool visible_ = true;
  bool active_ = false;
  bool editing_ = false;
  int16_t volume_ = 256;
  std::shared_ptr<Region> controllerClip_, movieClip_;
};

}  // namespace qt
