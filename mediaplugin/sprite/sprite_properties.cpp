// The sprite's script properties: read and set on its movie player and its VR view.
#include <cmath>
#include <cstring>

#include "player/movie_player.h"
#include "sprite/quicktime_actor.h"
#include "sprite/sprite_values.h"

namespace cinebox {

namespace {

using modlet::HostValue;
using modlet::Result;

// The imaging modes whose quality scripts set.
constexpr int32_t kVrStaticQuality = 1;
// Each value is the imaging-mode argument that GetVRQuality and SetVRQuality take for one of the
// two quality properties.
constexpr int32_t kVrMotionQuality = 2;

// There are 60 ticks per second, so one tick is about 16.67 ms.
constexpr double kMsPerTick = 1000.0 / 60.0;

// Every property name the actor answers, both names of each pair.
constexpr std::initializer_list<SymbolIndex> kProperties = {
    kSymMovierate, kSymMrate, kSymDuration, kSymTimeScale, kSymMovietime, kSymMtime, kSymCurrentTime,
    kSymVolume, kSymVolumeLevel, kSymMostRecentCuePoint, kSymMouseLevel, kSymLoopBounds, kSymStartTime,
    kSymStopTime, kSymRotation, kSymTranslation, kSymScale, kSymMediaBusy, kSymPercentStreamed, kSymVisible,
    kSymVisibility, kSymTempoScaleFactor, kSymIsVRMovie, kSymVRnodetype, kSymNodetype, kSymVRnode, kSymNode,
    kSymVRpan, kSymPan, kSymVRtilt, kSymTilt, kSymVRfieldOfView, kSymFieldOfView, kSymVRstaticQuality,
    kSymStaticQuality, kSymVRmotionQuality, kSymMotionQuality, kSymVRWarpMode, kSymWarpMode,
    kSymVRHotSpotEnterCallback, kSymHotSpotEnterCallback, kSymVRHotSpotExitCallback, kSymHotSpotExitCallback,
    kSymVRTriggerCallback, kSymTriggerCallback, kSymVRMovedCallback, kSymMovedCallback,
    kSymVRNodeEnterCallback, kSymNodeEnterCallback, kSymVRNodeExitCallback, kSymNodeExitCallback};

// The second name of a pair answers as the first.
SymbolIndex canonical(SymbolIndex index) {
  // After this mapping the property switches only need the first name of each pair: for example,
  // kSymMrate is handled as kSymMovierate.
  switch (index) {
    case kSymMrate: return kSymMovierate;
    case kSymMtime: return kSymMovietime;
    case kSymVolumeLevel: return kSymVolume;
    case kSymVisibility: return kSymVisible;
    case kSymNodetype: return kSymVRnodetype;
    case kSymNode: return kSymVRnode;
    case kSymPan: return kSymVRpan;
    case kSymTilt: return kSymVRtilt;
    case kSymFieldOfView: return kSymVRfieldOfView;
    case kSymStaticQuality: return kSymVRstaticQuality;
    case kSymMotionQuality: return kSymVRmotionQuality;
    case kSymWarpMode: return kSymVRWarpMode;
    case kSymHotSpotEnterCallback: return kSymVRHotSpotEnterCallback;
    case kSymHotSpotExitCallback: return kSymVRHotSpotExitCallback;
    case kSymTriggerCallback: return kSymVRTriggerCallback;
    case kSymMovedCallback: return kSymVRMovedCallback;
    case kSymNodeEnterCallback: return kSymVRNodeEnterCallback;
    case kSymNodeExitCallback: return kSymVRNodeExitCallback;
    default: return index;
  }
}

// The VR procedure kind of a callback property, or -1.
int callbackKind(SymbolIndex index) {
  // Only canonical names reach here. The six callback properties map to the player's slots 0 to 5,
  // and -1 tells setOwnProp's default case that the property cannot be set.
  switch (index) {
    case kSymVRHotSpotEnterCallback: return 0;
    case kSymVRHotSpotExitCallback: return 1;
    case kSymVRTriggerCallback: return 2;
    case kSymVRMovedCallback: return 3;
    case kSymVRNodeEnterCallback: return 4;
    case kSymVRNodeExitCallback: return 5;
    default: return -1;
  }
}

// The index is the value itself: a mouse level from 0 to 3, or a quality level where 0 is the
// highest.
constexpr SymbolIndex kMouseLevels[] = {kSymNone, kSymController, kSymAll, kSymShare};
constexpr SymbolIndex kQualities[] = {kSymMaxQuality, kSymNormalQuality, kSymMinQuality};

// The host values a property's answer is made of.
class Answer {
 public:
  // The value table is cached without a null check; GetProp and SetProp return early when it is
  // missing.
  explicit Answer(const PluginContext& context) : context_(context), values_(context.values()) {}
  Result integer(int32_t n, HostValue* out) const { return values_->ops->fromInteger(values_, n, out); }
  Result floating(double d, HostValue* out) const { return values_->ops->fromFloat(values_, d, out); }
  Result symbol(SymbolIndex index, HostValue* out) const { return symbolValue(context_.symbol(index), out); }
  Result symbolValue(modlet::Symbol symbol, HostValue* out) const {
    return values_->ops->fromSymbol(values_, symbol, out);
  }

 private:
  const PluginContext& context_;
  modlet::HostValues* values_;
};

int32_t ticksToMs(int32_t ticks) {
  // Example: 125 ticks × 16.67 gives 2083.33, truncated toward zero to 2083.
  return int32_t(std::trunc(ticks * kMsPerTick));
}
int32_t durationTicks(MoviePlayer& p) {
  // The player's duration is in movie time and is converted to ticks for scripts.
  return p.MovieTimeToTicks(p.GetPlayerDuration());
}

// The position of a symbol among `names`, or -1.
template <std::size_t N>
int positionOf(const PluginContext& context, modlet::Symbol s, const SymbolIndex (&names)[N]) {
  // This returns the first position whose symbol matches, or -1 when none does.
  for (std::size_t i = 0; i < N; ++i)
    if (context.symbol(names[i]) == s) return int(i);
  return -1;
}

}  // namespace

Result QuickTimeActor::GetProp(modlet::Symbol property, HostValue* out) {
  std::memset(out, 0, 4);
  // MatchSymbol needs the symbol table, so this is checked first.
  if (!context_.symbols()) return modlet::kNotReady;  // no symbol table: the plug-in is not started
  auto index = MatchSymbol(context_, property, kProperties);
  // Unknown names, and a missing value table, answer kPropertyNotHandled; a known name without a
  // player answers kNotReady.
  if (!index || !context_.values()) return modlet::kPropertyNotHandled;
  if (!player_) return modlet::kNotReady;
  return getOwnProp(*player_, property, out);
}

Result QuickTimeActor::getOwnProp(MoviePlayer& p, modlet::Symbol property, HostValue* out) {
  // GetProp has already matched the name, so the dereference always has a value.
  const SymbolIndex which = canonical(*MatchSymbol(context_, property, kProperties));
  const Answer answer(context_);
  switch (which) {
    case kSymMovierate: return answer.floating(qt::fix2X(p.GetPlayerRate()), out);
    case kSymDuration: return answer.integer(durationTicks(p), out);
    case kSymTimeScale: return answer.integer(p.GetPlayerTimeScale(), out);
    case kSymMovietime: return answer.integer(p.GetTicks(), out);
    case kSymCurrentTime: return answer.integer(ticksToMs(p.GetTicks()), out);
    case kSymVolume: return answer.integer(p.GetPlayerVolume(), out);
    // lastCue is counted from 0, so scripts see cue numbers from 1, as isPastCuePoint takes them.
    case kSymMostRecentCuePoint: return answer.integer(p.lastCue() + 1, out);
    case kSymMouseLevel:
      // A level outside 0..3 answers kOk, and out stays as cleared above.
      if (p.mouseLevel() < 0 || p.mouseLevel() > 3) return modlet::kOk;
      return answer.symbol(kMouseLevels[p.mouseLevel()], out);
    case kSymLoopBounds: return HostListAccess(context_).makeIntegers({p.loopStart(), p.loopStop()}, out);
    case kSymStartTime: return answer.integer(p.loopStart(), out);
    // A stop time of 0 or less stands for the whole movie, so the duration is answered instead.
    case kSymStopTime: return answer.integer(p.loopStop() > 0 ? p.loopStop() : durationTicks(p), out);
    case kSymRotation: return answer.floating(p.rotation(), out);
    case kSymTranslation: return HostListAccess(context_).makeIntegers({p.translateH(), p.translateV()}, out);
    // Scale is stored as a factor and read as a percent: 1.5 becomes 150.
    case kSymScale: return HostListAccess(context_).makeFloats({p.scaleH() * 100.0, p.scaleV() * 100.0}, out);
    case kSymMediaBusy: return answer.integer(p.IsMovieDone() ? 0 : 1, out);
    case kSymPercentStreamed: return answer.integer(p.GetPercentStreamed(), out);
    case kSymIsVRMovie: return answer.integer(p.hasVrInstance() ? 1 : 0, out);
    case kSymVRnodetype: return answer.symbol(p.IsVRObjectNode() ? kSymObject : kSymPanorama, out);
    case kSymVRnode: return answer.integer(int32_t(p.GetVRNode()), out);
    case kSymVRpan: return answer.floating(p.GetVRPan(), out);
    case kSymVRtilt: return answer.floating(p.GetVRTilt(), out);
    case kSymVRfieldOfView: return answer.floating(p.GetVRFieldOfView(), out);
    case kSymVRstaticQuality:
    case kSymVRmotionQuality: {
      int level = p.GetVRQuality(which == kSymVRstaticQuality ? kVrStaticQuality : kVrMotionQuality);
      // Any level outside 0..2 answers kSymNormalQuality.
      return answer.symbol(level >= 0 && level <= 2 ? kQualities[level] : kSymNormalQuality, out);
    }
    case kSymVRWarpMode: {
      int mode = p.GetVRWarpMode();
      // Warp mode 0 is none, 1 is partial, and any other value is full.
      return answer.symbol(mode == 0 ? kSymNone : mode == 1 ? kSymPartial : kSymFull, out);
    }
    case kSymVisible:
    // These two are only set: visible goes to setVisible and tempoScaleFactor to SetTempoScale.
    case kSymTempoScaleFactor: return modlet::kPropertyNotHandled;  // settable only
    default: {
      // The only canonical names left are the six callbacks. A set handler answers its symbol;
      // none answers integer 0.
      modlet::Symbol handler = p.vrCallback(callbackKind(which));
      return handler ? answer.symbolValue(handler, out) : answer.integer(0, out);
    }
  }
}

Result QuickTimeActor::SetProp(modlet::Symbol property, const HostValue* value) {
  if (!context_.symbols()) return modlet::kNotReady;
  auto index = MatchSymbol(context_, property, kProperties);
  if (!index || !context_.values()) return modlet::kPropertyNotHandled;
  if (!player_) return modlet::kNotReady;
  // Visibility is handled apart because it changes the actor's flags, not the player's.
  if (canonical(*index) == kSymVisible) return setVisible(value);
  return setOwnProp(*player_, property, value);
}

Result QuickTimeActor::setVisible(const HostValue* value) {
  int32_t on = 0;
  modlet::HostValues* values = context_.values();
  // A value that is not an integer answers kPropertyNotHandled and leaves flags_ unchanged.
  if (values->ops->toInteger(values, value, &on) != modlet::kOk) return modlet::kPropertyNotHandled;
  flags_ = on ? (flags_ | kActorVisible) : (flags_ & ~kActorVisible);
  bool repaint = false;
  // Hiding deactivates the player only once kActorNeedsUpdate is clear. New actors start with it
  // set (kNewActorFlags), and reopenMemberMovie sets it again.
  if (!(flags_ & kActorNeedsUpdate) && on == 0) {
    player_->SetPlayerActive(false);
    repaint = true;
  }
  // The host is always told the state changed; a redraw follows only when the player was
  // deactivated.
  stateChanged();
  if (repaint) redraw();
  // The host goes on with its own handling of the sprite's visibility.
  return modlet::kPropertyNotHandled;
}

Result QuickTimeActor::setOwnProp(MoviePlayer& p, modlet::Symbol property, const HostValue* value) {
  const SymbolIndex which = canonical(*MatchSymbol(context_, property, kProperties));
  modlet::HostValues* v = context_.values();
  int32_t n = 0;
  double d = 0;
  modlet::Symbol s = 0;
  auto asInteger = [&] { return v->ops->toInteger(v, value, &n); };
  auto asFloat = [&] { return v->ops->toFloat(v, value, &d); };
  auto asSymbol = [&] { return v->ops->toSymbol(v, value, &s); };
  Result result = modlet::kOk;
  switch (which) {
    case kSymMovierate:
      if ((result = asFloat()) == modlet::kOk) p.SetPlayerRate(d);
      return result;
    case kSymMovietime:
      if ((result = asInteger()) == modlet::kOk) {
        // The player moves to the tick position, and the sprite is redrawn to show the new frame.
        p.GoToTicks(n);
        redraw();
      }
      return result;
    case kSymVolume:
      if ((result = asInteger()) == modlet::kOk) p.SetPlayerVolume(int16_t(n));
      return result;
    case kSymMouseLevel:
      // A symbol outside kMouseLevels answers kOk and leaves the level unchanged.
      if ((result = asSymbol()) == modlet::kOk && positionOf(context_, s, kMouseLevels) >= 0)
        p.setMouseLevel(int16_t(positionOf(context_, s, kMouseLevels)));
      return result;
    case kSymLoopBounds: {
      HostListAccess lists(context_);
      int32_t start = 0, stop = 0;
      // Without list access the value is ignored with kOk.
      if (!lists.lists()) return modlet::kOk;
      if ((result = lists.readIntegers(value, start, stop)) == modlet::kOk) p.SetLoopBounds(start, stop);
      return result;
    }
    case kSymStartTime:
      // Setting the start keeps the current stop, and setting the stop keeps the current start. A
      // value that is not an integer is ignored with kOk.
      if (asInteger() == modlet::kOk) p.SetLoopBounds(n, p.loopStop());
      return modlet::kOk;
    case kSymStopTime:
      if (asInteger() == modlet::kOk) p.SetLoopBounds(p.loopStart(), n);
      return modlet::kOk;
    case kSymRotation:
      if ((result = asFloat()) == modlet::kOk)
        p.SetTransform(d, p.translateH(), p.translateV(), p.scaleH(), p.scaleV());
      redraw();
      return result;
    case kSymTranslation:
    case kSymScale: {
      HostListAccess lists(context_);
      if (!lists.lists()) return modlet::kOk;
      if (which == kSymTranslation) {
        int32_t h = 0, vv = 0;
        if ((result = lists.readIntegers(value, h, vv)) == modlet::kOk)
          p.SetTransform(p.rotation(), h, vv, p.scaleH(), p.scaleV());
      } else {
        double h = 0, vv = 0;
        if ((result = lists.readFloats(value, h, vv)) == modlet::kOk)
          p.SetTransform(p.rotation(), p.translateH(), p.translateV(), h * 0.01, vv * 0.01);
      }
      redraw();
      return result;
    }
    case kSymTempoScaleFactor:
      if ((result = asFloat()) == modlet::kOk) p.SetTempoScale(d);
      return result;
    case kSymVRnode:
      if ((result = asInteger()) == modlet::kOk) p.GoToVRNode(uint32_t(n));
      redraw();
      return result;
    case kSymVRpan:
    case kSymVRtilt:
    case kSymVRfieldOfView:
      if ((result = asFloat()) == modlet::kOk) {
        if (which == kSymVRpan) p.SetVRPan(d);
        if (which == kSymVRtilt) p.SetVRTilt(d);
        if (which == kSymVRfieldOfView) p.SetVRFieldOfView(d);
      }
      redraw();
      return result;
    case kSymVRstaticQuality:
    case kSymVRmotionQuality: {
      // Quality symbols map to their position in kQualities (0 to 2); an unknown symbol answers
      // kBadArgument.
      if ((result = asSymbol()) != modlet::kOk) return result;
      int level = positionOf(context_, s, kQualities);
      if (level < 0) return modlet::kBadArgument;
      p.SetVRQuality(which == kSymVRstaticQuality ? kVrStaticQuality : kVrMotionQuality, level);
      // A player whose VR settings scripts changed is made private, so the destructor deletes it
      // instead of returning it to the pool.
      flags_ |= kActorPrivatePlayer;
      return modlet::kOk;
    }
    case kSymVRWarpMode: {
      if ((result = asSymbol()) != modlet::kOk) return result;
      constexpr SymbolIndex kModes[] = {kSymNone, kSymPartial, kSymFull};
      int mode = positionOf(context_, s, kModes);
      if (mode < 0) return modlet::kBadArgument;
      p.SetVRWarpMode(mode);
      flags_ |= kActorPrivatePlayer;
      redraw();
      return modlet::kOk;
    }
    default: {
      const int kind = callbackKind(which);
      // The read-only properties, such as duration, timeScale and mediaBusy, land here with kind
      // -1.
      if (kind < 0) return modlet::kPropertyNotHandled;  // read-only properties
      // A value that is not a symbol installs 0, which the getter reads back as integer 0, meaning
      // no handler.
      if (asSymbol() != modlet::kOk) s = 0;
      p.InstallVRCallback(kind, s);
      flags_ |= kActorPrivatePlayer;
      return modlet::kOk;
    }
  }
}

}  // namespace cinebox
