/*
 * Wraps a Movie with a controller bar drawn along the bottom of the controller's bounds. When
 * attached, the movie's box fills the bounds above the bar. Actions pass through doAction, where
 * an optional filter may consume them before perform applies them to the movie. Mouse events on a
 * visible bar toggle play through the same path, and draw paints the movie and then the bar into
 * the port given by setPort. Editing calls delegate to the movie and then move the bounds to the
 * movie's new box.
 */
#include "quicktime/movie_controller.h"

#include <algorithm>
#include <cstring>

#include "quicktime/time_math.h"

namespace qt {
namespace {

// Tracks are numbered from 1 through trackCount inclusive.
bool hasInteractiveTrack(Movie& movie) {
  for (int n = 1; n <= movie.trackCount(); ++n) {
    OSType type = movie.track(n)->mediaType();
    if (type == fourCharCode("qtvr") || type == fourCharCode("sprt") || type == fourCharCode("flsh"))
      return true;
  }
  return false;
}

// Paints only the part of `rect` inside the port, skipping pixels outside `clip` when one is
// given; 32-bit ports get opaque 0xAARRGGBB and any other depth gets 16-bit 5-5-5.
void fill(const PixelTarget& port, const Rect& rect, uint32_t rgb, const Region* clip) {
  Rect visible = commonRect(rect, Rect{0, 0, int16_t(port.height), int16_t(port.width)});
  // Keeps the top five bits of each 8-bit component: 0xC0C0C0 gives 24 for each, so 24<<10 | 24<<5
  // | 24.
  uint16_t rgb555 = uint16_t(((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F));
  for (int y = visible.top; y < visible.bottom; ++y)
    for (int x = visible.left; x < visible.right; ++x) {
      if (clip && !clip->contains(y, x)) continue;
      // The byte offset of (x, y) is y rows of rowBytes plus x pixels of depth/8 bytes.
      uint8_t* pixel = port.base + size_t(y) * port.rowBytes + x * (port.depth / 8);
      if (port.depth == 32)
        *reinterpret_cast<uint32_t*>(pixel) = 0xFF000000u | rgb;
      else
        *reinterpret_cast<uint16_t*>(pixel) = rgb555;
    }
}

// A movie whose controller type is "none" gets a controller without a bar.
int16_t barHeightFor(const Movie& movie) {
  const auto* type = movie.userData().find(fourCharCode("ctyp"), 1);
  return type && type->size() >= 4 && std::memcmp(type->data(), "none", 4) == 0 ? 0 : kControllerBarHeight;
}

}  // namespace

// layOut runs in the body, after barHeight_ is set, because it reserves that many rows of the
// bounds.
MovieController::MovieController(Movie& movie, const Rect& bounds, int /*flags*/)
    : movie_(movie), bounds_(bounds), barHeight_(barHeightFor(movie)) {
  layOut();
}

void MovieController::setActionFilter(ActionFilter filter, long refCon) {
  filter_ = std::move(filter);
  refCon_ = refCon;
}

// Interrupt-time callbacks are serviced before the filter sees the action; a filter returning true
// stops perform from running.
bool MovieController::doAction(int16_t action, void* parameter) {
  movie_.timeBase().serviceInterruptTime();
  if (filter_ && filter_(*this, action, parameter, refCon_)) return true;
  return perform(action, parameter);
}

bool MovieController::perform(int16_t action, void* parameter) {
  // Scalar actions pass their argument in the pointer itself, not through it.
  auto value = reinterpret_cast<intptr_t>(parameter);
  switch (action) {
    case kActionPlay:
    case kActionPrerollAndPlay:
      // The rate arrives as a Fixed, so kFixed1 plays forward at normal speed and 0 stops.
      movie_.setRate(Fixed(value));
      return true;
    case kActionGoToTime: {
      auto* record = static_cast<TimeRecord*>(parameter);
      if (!record || record->scale <= 0) return false;
      // The record's time is converted into the movie's scale: a value of 300 at scale 600 becomes
      // 500 in a movie of scale 1000.
      movie_.setTime(rescaleTime(record->value, movie_.timeScale(), record->scale));
      return true;
    }
    case kActionSetVolume:
      volume_ = int16_t(value);
      movie_.setVolume(volume_);
      return true;
    case kActionGetVolume:
      if (parameter) *static_cast<int16_t*>(parameter) = volume_;
      return parameter != nullptr;
    case kActionStep: {
      // Steps from frame start to frame start of the first video track (one unit without one).
      movie_.setRate(0);
      TimeValue time = movie_.time();
      // Only the low 16 bits count, and a negative count steps backwards.
      int count = int16_t(value);
      for (int n = 1; n <= movie_.trackCount(); ++n) {
        Track& track = *movie_.track(n);
        if (track.mediaType() != kVideoMedia && track.mediaType() != kMpegMedia) continue;
        for (int i = 0; i < std::abs(count); ++i) {
          TimeValue next =
              track.nextInterestingTime(kNextTimeMediaSample, time, count > 0 ? kFixed1 : -kFixed1, nullptr);
          // A negative result means no further sample in that direction, so stepping stops at the
          // last one reached.
          if (next < 0) break;
          time = next;
        }
        movie_.setTime(time);
        return true;
      }
      // Without a video track, the step is in movie time units: -2 at time 1000 gives 998.
      movie_.setTime(addTimes(time, count));
      return true;
    }
    case kActionSetLooping:
      movie_.setLooping(value != 0);
      return true;
    case kActionGetPlayRate:
      if (parameter) *static_cast<Fixed*>(parameter) = movie_.rate();
      return parameter != nullptr;
    // Accepted so that callers see success, with no effect on the movie.
    case kActionSetKeysEnabled:
    case kActionSetFrameRateInForce:
      return true;
    default:
      return false;
  }
}

void MovieController::setAttached(bool attached) {
  attached_ = attached;
  layOut();
}

void MovieController::setPort(const PixelTarget& port) {
  port_ = port;
  movie_.setTarget(port);
}

void MovieController::setVisible(bool visible) {
  visible_ = visible;
  layOut();
}

void MovieController::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  layOut();
}

// The bar takes the bottom barHeight_ rows of the bounds, across their full width.
Rect MovieController::barRect() const {
  return Rect{int16_t(bounds_.bottom - barHeight_), bounds_.left, bounds_.bottom, bounds_.right};
}

// Attached, the movie fills the bounds above the bar, whose place stays reserved while it is
// hidden; detached, the bounds are the bar's alone.
void MovieController::layOut() {
  if (!attached_) return;
  Rect movieBox = bounds_;
  // The bottom is never above the top: bounds 10 high with a 16-row bar give a movie box of height
  // 0.
  movieBox.bottom = int16_t(std::max<int>(bounds_.top, bounds_.bottom - barHeight_));
  const Rect natural = movie_.naturalBox();
  // A movie with an empty natural box, such as one holding only sound, keeps its box.
  if (!emptyRect(&natural)) movie_.setBox(movieBox);
}

void MovieController::movieChanged() {
  // The movie's matrix or edits changed: keep the bar under the movie's new box.
  Rect box = movie_.box();
  // Bounds are rebuilt from the movie's box with the bar's rows added below it.
  bounds_ = Rect{box.top, box.left, int16_t(box.bottom + barHeight_), box.right};
  movie_.invalidate();
}

TimeValue MovieController::currentTime(TimeScale& scale) const {
  scale = movie_.timeScale();
  return movie_.time();
}

void MovieController::drawBar() {
  Rect bar = barRect();
  fill(port_, bar, 0xC0C0C0, controllerClip_.get());
  // Play mark on the left, progress as a dark line.
  fill(port_,
       Rect{int16_t(bar.top + 4), int16_t(bar.left + 4), int16_t(bar.bottom - 4), int16_t(bar.left + 12)},
       movie_.rate() != 0 ? 0x204020 : 0x404040, controllerClip_.get());
  // A duration of at least 1 keeps the division below defined for an empty movie.
  TimeValue duration = std::max<TimeValue>(movie_.duration(), 1);
  // A 128-bit product avoids overflow: a bar 200 wide at time 50 of 100 gives (200-20)*50/100 = 90
  // pixels.
  const int length =
      int(__int128(rectWidth(bar) - 20) * std::clamp<TimeValue>(movie_.time(), 0, duration) / duration);
  fill(port_,
       Rect{int16_t(bar.top + 7), int16_t(bar.left + 16), int16_t(bar.top + 9),
            int16_t(bar.left + 16 + length)},
       0x202020, controllerClip_.get());
}

bool MovieController::draw() {
  movie_.timeBase().service();
  // The time base is still serviced when no valid port is set, but nothing is drawn.
  if (!port_.valid()) return false;
  bool drawn = movie_.draw();
  if (visible_ && barHeight_ > 0) drawBar();
  return drawn;
}

void MovieController::activate(bool on) {
  active_ = on;
  movie_.setActive(on);
}

void MovieController::idle() {
  movie_.task();
}

uint32_t MovieController::info() const {
  return hasInteractiveTrack(movie_) ? kInfoHasInteractiveTrack : 0;
}

void MovieController::setClip(std::shared_ptr<Region> controllerClip, std::shared_ptr<Region> movieClip) {
  controllerClip_ = std::move(controllerClip);
  movieClip_ = std::move(movieClip);
  movie_.setClip(movieClip_);
}

bool MovieController::isPlayerEvent(const EventRecord& event) {
  if (event.what == kNullEvent) {
    idle();
    return false;
  }
  if (event.what != kMouseDown && event.what != kMouseUp) return false;
  // Only clicks inside a shown bar are consumed; a mouse-up there is swallowed without any action.
  if (!visible_ || barHeight_ == 0 || !rectContains(barRect(), event.where.v, event.where.h)) return false;
  // A click without the control key toggles between stopped and normal rate; the request goes
  // through doAction so that the filter sees it.
  if (event.what == kMouseDown && !(event.modifiers & kControlKeyModifier)) {
    Fixed rate = movie_.rate() != 0 ? 0 : kFixed1;
    doAction(kActionPlay, reinterpret_cast<void*>(intptr_t(rate)));
  }
  return true;
}

// Edits are refused with null or kParamErr unless editing_ is set.
std::unique_ptr<Movie> MovieController::cut() {
  if (!editing_) return nullptr;
  auto removed = movie_.cutSelection();
  movieChanged();
  return removed;
}

std::unique_ptr<Movie> MovieController::copy() const {
  return editing_ ? movie_.copySelection() : nullptr;
}

MovieError MovieController::paste(const Movie& source) {
  // movieChanged runs even when the paste fails, and the movie's error is returned afterwards.
  if (!editing_) return kParamErr;
  MovieError error = movie_.pasteMovie(source);
  movieChanged();
  return error;
}

}  // namespace qt
