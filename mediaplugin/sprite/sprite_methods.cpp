// The sprite's script methods: tracks, cue points and the VR view; others go to the member.
#include <cmath>

#include "player/movie_player.h"
#include "player/track_ref.h"
#include "sprite/quicktime_actor.h"
#include "sprite/sprite_values.h"

namespace cinebox {

namespace {

using modlet::HostValue;
using modlet::Result;

// These are the names MatchSymbol accepts here, mostly in VR-prefixed and plain pairs. The Nudge
// pair reaches callOwnMethod's default case.
constexpr std::initializer_list<SymbolIndex> kMethods = {
    kSymTrackEnabled, kSymSetTrackEnabled, kSymTrackNextSampleTime, kSymTrackPreviousSampleTime,
    kSymTrackNextKeyTime, kSymTrackPreviousKeyTime, kSymTrackText, kSymIsPastCuePoint, kSymVRSwing, kSymSwing,
    kSymVREnableHotSpot, kSymEnableHotSpot, kSymVRGetHotSpotRect, kSymGetHotSpotRect, kSymVRPtToHotSpotID,
    kSymPtToHotSpotID, kSymVRNudge, kSymNudge};

// Position i is a compass step, and NudgeVR gets 45*i degrees: kSymRight 0, kSymUp 90, kSymLeft
// 180, kSymDownRight 315.
constexpr SymbolIndex kDirections[] = {kSymRight, kSymUpRight, kSymUp,       kSymUpLeft,
                                       kSymLeft,  kSymDownLeft, kSymDown, kSymDownRight};

// Media samples or sync samples, forward (1) or backward (0).
struct TrackSearch {
  // This takes kSearchSamples or kSearchSyncSamples and is passed unchanged to FindTrackTime.
  int flags;
  int direction;
};
// These two values are the search-flag arguments FindTrackTime receives.
constexpr int kSearchSamples = 1;
constexpr int kSearchSyncSamples = 8;

// Tracks are numbered from 1, so both 0 and any number above GetTrackCount are out of range.
bool trackInRange(MoviePlayer& p, int32_t track) {
  return track >= 1 && track <= p.GetTrackCount();
}

}  // namespace

Result QuickTimeActor::CallMethod(modlet::Symbol method, int32_t count, HostValue* args, HostValue* result) {
  if (!context_.symbols()) return modlet::kNotReady;  // no symbol table: the plug-in is not started
  auto index = MatchSymbol(context_, method, kMethods);
  if (!index) {
    // Names not in kMethods go to the member through the asset; without an asset the method is not
    // handled.
    if (!asset_) return modlet::kMethodNotHandled;
    return asset_->callMemberMethod(method, count, args, result);
  }
  // The actor's own methods need a player and the host's value table.
  if (!player_ || !context_.values()) return modlet::kNotReady;
  return callOwnMethod(*player_, *index, count, args, result);
}

Result QuickTimeActor::callOwnMethod(MoviePlayer& p, int method, int32_t count, HostValue* args,
                                     HostValue* result) {
  modlet::HostValues* v = context_.values();
  int32_t first = 0;
  // The first script argument is read from args[1] as an integer whenever at least two values are
  // passed. Its result is not checked, and it serves as the track, cue or hot-spot number below.
  if (count >= 2) v->ops->toInteger(v, &args[1], &first);
  const bool open = p.HasFlag(Open);
  auto integer = [&](int32_t n) { return v->ops->fromInteger(v, n, result); };
  switch (method) {
    case kSymTrackEnabled:
      if (count != 2) return modlet::kWrongArgumentCount;
      // On a closed movie this answers 0 after the count check but before the range check.
      if (!open) return integer(0);
      if (!trackInRange(p, first)) return modlet::kArgumentOutOfRange;
      return integer(TrackRef(p, first).track()->enabled() ? 1 : 0);
    case kSymSetTrackEnabled: {
      if (!open) return modlet::kOk;
      if (count != 3) return modlet::kWrongArgumentCountThree;
      int32_t on = 0;
      if (Result r = v->ops->toInteger(v, &args[2], &on); r != modlet::kOk) return r;
      if (!trackInRange(p, first)) return modlet::kArgumentOutOfRange;
      // Changing a track marks placement and background dirty and redraws. It also makes the
      // player private, so the destructor deletes it instead of returning it to the pool.
      TrackRef(p, first).track()->setEnabled(on != 0);
      p.MarkPlacementDirty();
      p.MarkBackgroundDirty();
      redraw();
      flags_ |= kActorPrivatePlayer;
      return modlet::kOk;
    }
    case kSymTrackNextSampleTime:
    case kSymTrackPreviousSampleTime:
    case kSymTrackNextKeyTime:
    case kSymTrackPreviousKeyTime: {
      if (!open) return integer(0);
      if (count != 2) return modlet::kWrongArgumentCount;
      if (!trackInRange(p, first)) return modlet::kArgumentOutOfRange;
      const bool samples = method == kSymTrackNextSampleTime || method == kSymTrackPreviousSampleTime;
      const bool next = method == kSymTrackNextSampleTime || method == kSymTrackNextKeyTime;
      // Example: kSymTrackPreviousKeyTime gives flags 8 (sync samples) and direction 0 (backward).
      const TrackSearch search{samples ? kSearchSamples : kSearchSyncSamples, next ? 1 : 0};
      // The search starts at the current time, converted from ticks to movie time.
      return integer(
          TrackRef(p, first).FindTrackTime(p.TicksToMovieTime(p.GetTicks()), search.flags, search.direction));
    }
    case kSymTrackText: {
      if (count != 2) return modlet::kWrongArgumentCount;
      if (!open) return v->ops->fromText(v, "", result);
      // An out-of-range track answers kOk and leaves result untouched, as does a track with no
      // text.
      if (!trackInRange(p, first)) return modlet::kOk;
      auto text = TrackRef(p, first).GetTrackText();
      return text ? v->ops->fromText(v, text->c_str(), result) : modlet::kOk;
    }
    case kSymIsPastCuePoint: {
      if (count != 2) return modlet::kWrongArgumentCount;
      const CuePointList* cues = open ? p.GetPlayerCueList() : nullptr;
      if (!cues) return integer(0);
      // Ticks are sixtieths of a second, so 90 ticks gives trunc(1500.0), that is 1500 ms.
      const uint32_t now = uint32_t(std::trunc(p.GetTicks() * (1000.0 / 60.0)));
      int32_t type = 0;
      v->ops->typeOf(v, &args[1], &type);
      if (type == modlet::kValueText) {
        const char* name = nullptr;
        v->ops->toText(v, &args[1], &name);
        // A text argument counts the cue points with that name that lie before now.
        return integer(name ? int32_t(cues->countNamedBefore(now, name)) : 0);
      }
      // An integer argument is a 1-based cue number. Example: 3 with five cues asks isBefore about
      // index 2; 0 or 6 answers 0.
      if (type == modlet::kValueInteger && first >= 1 && uint32_t(first) <= cues->count())
        return integer(cues->isBefore(now, uint32_t(first - 1)));
      return integer(0);
    }
    case kSymVRSwing:
    case kSymSwing: {
      if (!open) return modlet::kOk;
      // Pan, tilt and field of view come from args[1..3]. A speed in args[4] is read only when
      // exactly five values are passed; otherwise it stays 5.
      if (count < 4) return modlet::kWrongArgumentCountFive;
      double pan = 0, tilt = 0, fieldOfView = 0;
      int32_t speed = 5;
      for (auto [value, out] : {std::pair{&args[1], &pan}, {&args[2], &tilt}, {&args[3], &fieldOfView}})
        if (Result r = v->ops->toFloat(v, value, out); r != modlet::kOk) return r;
      if (count == 5)
        if (Result r = v->ops->toInteger(v, &args[4], &speed); r != modlet::kOk) return r;
      p.SwingVR(pan, tilt, fieldOfView, int16_t(speed));
      return modlet::kOk;
    }
    case kSymVREnableHotSpot:
    case kSymEnableHotSpot: {
      if (!open) return modlet::kOk;
      if (count != 3) return modlet::kWrongArgumentCountThree;
      int32_t on = 0;
      if (Result r = v->ops->toInteger(v, &args[2], &on); r != modlet::kOk) return r;
      // The hot-spot number is the first argument, taken as unsigned.
      p.EnableVRHotSpot(uint32_t(first), on != 0);
      flags_ |= kActorPrivatePlayer;
      return modlet::kOk;
    }
    case kSymVRGetHotSpotRect:
    case kSymGetHotSpotRect: {
      if (count != 2) return modlet::kWrongArgumentCount;
      const qt::Rect box = p.GetVRHotSpotRect(uint32_t(first));
      // The fields are copied in the same order: top, left, bottom, right.
      const modlet::HostRect rect{box.top, box.left, box.bottom, box.right};
      return v->ops->fromRect(v, &rect, result);
    }
    case kSymVRPtToHotSpotID:
    case kSymPtToHotSpotID: {
      if (count != 2) return modlet::kWrongArgumentCount;
      modlet::HostPoint point{};
      if (Result r = v->ops->toPoint(v, &args[1], &point); r != modlet::kOk) return r;
      // The point's coordinates are narrowed to 16 bits and passed vertical first.
      return integer(int32_t(p.VRPointToHotSpot(int16_t(point.v), int16_t(point.h))));
    }
    default: {  // Nudge
      if (count != 2) return modlet::kWrongArgumentCount;
      modlet::Symbol direction = 0;
      if (Result r = v->ops->toSymbol(v, &args[1], &direction); r != modlet::kOk) return r;
      // The direction symbol is compared with each of the eight names; a symbol that matches none
      // answers kArgumentOutOfRange.
      for (int i = 0; i < 8; ++i) {
        if (context_.symbol(kDirections[i]) != direction) continue;
        p.NudgeVR(45 * i);
        redraw();
        return modlet::kOk;
      }
      return modlet::kArgumentOutOfRange;
    }
  }
}

}  // namespace cinebox
