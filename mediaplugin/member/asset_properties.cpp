// The member properties scripts read and write through the asset interface.
#include <cstring>

#include "frame/path_ref.h"
#include "frame/symbol_table.h"
#include "member/cast_access.h"
#include "member/movie_files.h"
#include "member/quicktime_asset.h"
#include "sprite/sprite_values.h"

namespace cinebox {

namespace {

// Pairs a symbol index with a media flag bit. Both get and set use the one table, so a new row
// makes a property that reads as 0 or 1 and is written from an integer.
struct FlagProperty {
  SymbolIndex symbol;
  std::uint32_t flag;
};
// clang-format off
constexpr FlagProperty kFlagProperties[] = {
    {kSymController, kFlagController},       {kSymPreload, kFlagPreload},   {kSymLoop, kFlagLoop},
    {kSymCrop, kFlagCrop},                   {kSymCenter, kFlagCenter},     {kSymVideo, kFlagVideo},
    {kSymSound, kFlagSound},                 {kSymDirectToStage, kFlagDirectToStage},
    {kSymPausedAtStart, kFlagPausedAtStart}, {kSymInvertMask, kFlagInvertMask}, {kSymStreaming, kFlagStreaming},
};
// clang-format on

const FlagProperty* flagProperty(const PluginContext& context, modlet::Symbol symbol) {
  // This is a linear search in table order; a symbol matching no row gives null.
  for (const FlagProperty& p : kFlagProperties)
    if (context.isSymbol(symbol, p.symbol)) return &p;
  return nullptr;
}

// A new list of the two numbers as floats.
Result floatPair(const PluginContext& context, double first, double second, modlet::HostValue* out) {
  HostListAccess lists(context);
  // kNoSuchInterface is returned when the host offers no list interface.
  if (!lists.lists()) return modlet::kNoSuchInterface;
  return lists.makeFloats({first, second}, out);
}

}  // namespace

// The output is cleared first, so any path that returns not handled leaves an empty value.
// Properties are tried in a fixed chain of symbol tests, and the first match decides the answer.
Result QuickTimeAsset::GetMemberProperty(modlet::Symbol property, modlet::HostValue* out) {
  std::memset(out, 0, sizeof *out);
  modlet::HostValues* v = values_;
  // Without the host values interface no property can be built, so every property is reported as
  // not handled.
  if (!v) return modlet::kPropertyNotHandled;
  MemberMedia& m = *media_;
  if (context_.isSymbol(property, kSymRect)) {
    modlet::HostRect r;
    GetMediaRect(r);
    // Only the size is reported, at the origin; for example, the box {-120,-160,120,160} becomes
    // {0,0,240,320}.
    const modlet::HostRect sized{0, 0, r.bottom - r.top, r.right - r.left};
    return v->ops->fromRect(v, &sized, out);
  }
  if (const FlagProperty* p = flagProperty(context_, property))
    return v->ops->fromInteger(v, m.flag(p->flag) ? 1 : 0, out);
  if (context_.isSymbol(property, kSymFrameRate)) return v->ops->fromInteger(v, m.frameRate(), out);
  if (context_.isSymbol(property, kSymTimeScale)) return v->ops->fromInteger(v, m.facts().timeScale, out);
  if (context_.isSymbol(property, kSymDuration)) return v->ops->fromInteger(v, m.facts().duration, out);
  if (context_.isSymbol(property, kSymIsVRMovie)) return v->ops->fromInteger(v, m.facts().isVR ? 1 : 0, out);
  if (context_.isSymbol(property, kSymScale))
    return floatPair(context_, m.scaleH() * 100, m.scaleV() * 100, out);
  if (context_.isSymbol(property, kSymTranslation))
    return floatPair(context_, m.translateH(), m.translateV(), out);
  if (context_.isSymbol(property, kSymRotation)) return v->ops->fromFloat(v, m.rotation(), out);
  if (context_.isSymbol(property, kSymCuePointTimes) || context_.isSymbol(property, kSymCuePointNames)) {
    HostListAccess access(context_);
    modlet::HostLists* lists = access.lists();
    if (!lists) return modlet::kNoSuchInterface;
    Result r = lists->ops->newList(lists, out);
    // Without a cue point list the loop runs zero times and an empty list is returned.
    const CuePointList* cues = m.cuePoints();
    for (std::uint32_t i = 0; cues && i < cues->count(); ++i) {
      modlet::HostValue item{};
      r |= context_.isSymbol(property, kSymCuePointTimes)
               ? v->ops->fromInteger(v, cues->at(i).time, &item)
               : v->ops->fromText(v, cues->at(i).name.c_str(), &item);
      r |= lists->ops->append(lists, out, &item);
      // The temporary item is released on every pass, after it has been appended.
      v->ops->releaseValue(v, &item);
    }
    return r;
  }
  if (context_.isSymbol(property, kSymMask)) {
    // A host that is not a scripting host gets the mask member's number, or 0 when no mask member
    // is set.
    if (context_.hostKind() != kHostKindScripting)
      return v->ops->fromInteger(v, m.flag(kFlagMaskMember) ? m.maskMemberNumber() : 0, out);
    // A scripting host names the mask member by a member value; without one the result stays void.
    CastAccess cast(context_.callback());
    if (cast.hasMembers() && cast.cast() && m.flag(kFlagMaskMember)) cast.valueOfId(m.maskMemberId(), out);
    return modlet::kOk;
  }
  if (context_.isSymbol(property, kSymDigitalVideoType))
    return v->ops->fromSymbol(v, context_.symbols()[kSymQuickTime], out);
  if (context_.isSymbol(property, kSymMediaValid)) return v->ops->fromInteger(v, IsMediaValid() ? 1 : 0, out);
  if (context_.isSymbol(property, kSymPercentStreamed))
    return v->ops->fromInteger(v, PercentStreamed(m), out);
  // When the local copy's path is remote, the media counts as ready only once PercentStreamed
  // reaches 100; otherwise it is ready when the media is valid.
  if (context_.isSymbol(property, kSymMediaReady)) {
    std::string local;
    GetMemberPath(m, MemberPath::LocalCopy, local);
    const bool readyNow =
        IsRemotePath(context_.callback(), local) ? PercentStreamed(m) == 100 : IsMediaValid();
    return v->ops->fromInteger(v, readyNow ? 1 : 0, out);
  }
  return modlet::kPropertyNotHandled;
}

// The value is converted to an integer once, up front. Only the flag and frame-rate branches
// require that conversion to have succeeded. After a change the site is told through setFlags, and
// the media box is reported when needed.
Result QuickTimeAsset::SetMemberProperty(modlet::Symbol property, const modlet::HostValue* value) {
  modlet::HostValues* v = values_;
  if (!v) return modlet::kPropertyNotHandled;
  MemberMedia& m = *media_;
  std::int32_t integer = 0;
  const Result converted = v->ops->toInteger(v, value, &integer);
  Result result = modlet::kOk;
  bool changed = false, mediaBoxDue = false;

  if (context_.isSymbol(property, kSymFilename)) {
    // The cached thumbnail is dropped because it showed the old file.
    thumbnail_.Discard();
    changed = true;
    result = modlet::kPropertyNotHandled;  // the host stores the name and reports the new file
  } else if (const FlagProperty* p = flagProperty(context_, property)) {
    if (converted != modlet::kOk) return modlet::kWrongValueType;
    if (p->flag == kFlagInvertMask) {
      m.SetInvertMask(integer != 0);
    } else if (p->flag == kFlagStreaming) {
      m.SetStreaming(integer != 0);
      // The streaming choice is also passed to the site's media file, which is released straight
      // after.
      if (modlet::HostMediaFile* file = siteMediaFile()) {
        file->ops->useStreaming(file, integer);
        file->ops->release(file);
      }
    } else {
      m.SetFlag(p->flag, integer != 0);
    }
    changed = true;
    // Toggling the controller while directToStage is on, or toggling directToStage while the
    // controller is on, calls for a fresh media box report.
    mediaBoxDue = (p->flag == kFlagController && m.flag(kFlagDirectToStage)) ||
                  (p->flag == kFlagDirectToStage && m.flag(kFlagController));
  } else if (context_.isSymbol(property, kSymFrameRate)) {
    if (converted != modlet::kOk) return modlet::kWrongValueType;
    m.SetFrameRate(integer);
    changed = true;
  } else if (context_.isSymbol(property, kSymScale)) {
    double h = 0, vertical = 0;
    HostListAccess lists(context_);
    if (!lists.lists()) return modlet::kOk;  // nothing can be read: no change
    if ((result = lists.readFloats(value, h, vertical)) != modlet::kOk) return result;
    // The script gives a percent and the media keeps a fraction: 50 is stored as 0.5.
    m.SetScale(h / 100, vertical / 100);
    changed = true;
  } else if (context_.isSymbol(property, kSymTranslation)) {
    std::int32_t h = 0, vertical = 0;
    HostListAccess lists(context_);
    if (!lists.lists()) return modlet::kOk;  // nothing can be read: no change
    if ((result = lists.readIntegers(value, h, vertical)) != modlet::kOk) return result;
    m.SetTranslation(h, vertical);
    changed = true;
  } else if (context_.isSymbol(property, kSymRotation)) {
    double degrees = 0;
    result = v->ops->toFloat(v, value, &degrees);
    if (result != modlet::kOk) return result;
    m.SetRotation(degrees);
    changed = true;
  } else if (context_.isSymbol(property, kSymMask)) {
    bool counted = true;
    // setMask may clear counted when the host has no cast members; then no change is signalled.
    result = setMask(value, counted);
    changed = counted;
  } else {
    return modlet::kPropertyNotHandled;
  }

  // Without a site nothing is signalled, but the change is still kept in the media.
  if (site_) {
    if (changed) site_->ops->setFlags(site_, 2);
    if (mediaBoxDue) ReportMediaBox();
  }
  return result;
}

// How the value is handled depends on its type. A void value, or one whose type cannot be read,
// clears the mask and returns the type result. An integer 0 clears the mask, and a nonzero integer
// is kept only on a kind-0 host. Any other type counts only on a scripting host.
Result QuickTimeAsset::setMask(const modlet::HostValue* value, bool& counted) {
  modlet::HostValues* v = values_;
  std::int32_t type = modlet::kValueVoid;
  const Result typeResult = v->ops->typeOf(v, value, &type);
  if (typeResult != modlet::kOk || type == modlet::kValueVoid) {
    media_->ClearMask();
    return typeResult;
  }
  if (type == modlet::kValueInteger) {
    std::int32_t number = 0;
    v->ops->toInteger(v, value, &number);
    if (number == 0)
      media_->ClearMask();
    else if (context_.hostKind() == kHostKindZero)
      media_->SetMaskMemberNumber(number);
    return modlet::kOk;
  }
  if (context_.hostKind() != kHostKindScripting) return modlet::kOk;
  // Any other value names a cast member, kept by its stored id.
  CastAccess cast(context_.callback());
  // Without the members interface the value cannot be read, so nothing is counted as changed and
  // kOk is returned.
  if (!cast.hasMembers()) {
    counted = false;
    return modlet::kOk;
  }
  StoredMemberId id;
  const Result r = cast.idOfValue(value, id);
  // The stored id changes only when the lookup succeeded; otherwise the old mask member stays and
  // the error is returned.
  if (r == modlet::kOk) media_->SetMaskMember(id);
  return r;
}

}  // namespace cinebox
