// The member methods scripts call through the asset interface: the member's tracks, comparing
// two members, and the member's number for `compare`.
#include <cstring>
#include <string>

#include "frame/symbol_table.h"
#include "member/movie_files.h"
#include "member/quicktime_asset.h"
#include "player/track_ref.h"

namespace cinebox {

namespace {

// Pairs a QuickTime media type code with the symbol scripts get for it; mediaTypeSymbol searches
// the table below in order.
struct MediaTypeName {
  qt::OSType type;
  SymbolIndex symbol;
};
using qt::fourCharCode;
// clang-format off
constexpr MediaTypeName kMediaTypeNames[] = {
    {fourCharCode("vide"), kSymVideo}, {fourCharCode("soun"), kSymSound},  {fourCharCode("text"), kSymText},
    {fourCharCode("tmcd"), kSymTimecode}, {fourCharCode("musi"), kSymMusic}, {fourCharCode("twen"), kSymTween},
    {fourCharCode("sprt"), kSymSprite}, {fourCharCode("qd3d"), kSymThreeD}, {fourCharCode("MPEG"), kSymMpeg},
    {fourCharCode("flsh"), kSymFlash}, {fourCharCode("gnrc"), kSymBase},
};
// clang-format on

SymbolIndex mediaTypeSymbol(qt::OSType type) {
  // A linear search over the eleven entries, where the first match wins: 'soun' gives kSymSound.
  for (const MediaTypeName& entry : kMediaTypeNames)
    if (entry.type == type) return entry.symbol;
  // Any code not in the table, including a zero type, maps to kSymUnknown.
  return kSymUnknown;
}

// Two members are the same when their flags match and both name the same file.
bool sameMember(MemberMedia& a, MemberMedia& b) {
  // The flags are compared first, so members whose flags differ never ask the host for file names.
  if (a.flags() != b.flags()) return false;
  std::string nameA, nameB;
  // Both lookups must succeed; when either fails (kNotReady without a media file), the members
  // count as different, even if both failed the same way.
  return GetMemberPath(a, MemberPath::FileName, nameA) == modlet::kOk &&
         GetMemberPath(b, MemberPath::FileName, nameB) == modlet::kOk && nameA == nameB;
}

}  // namespace

// Dispatches on the method symbol. The wrapper callMemberMethod calls this only when ready(), so
// media_ exists here.
Result QuickTimeAsset::CallMemberMethod(modlet::Symbol method, std::int32_t count,
                                        modlet::HostValue* arguments, modlet::HostValue* result) {
  modlet::HostValues* v = values_;
  // Without the host's values interface no result can be written, so every method is reported as
  // not handled.
  if (!v) return modlet::kMethodNotHandled;
  std::int32_t number = 0;
  Result converted = modlet::kOk;
  // The second argument is converted once for both compare and the track methods; number stays 0
  // with fewer than two arguments, and only the kSymGetKivInterface branch returns the
  // conversion's code.
  if (count >= 2) converted = v->ops->toInteger(v, &arguments[1], &number);

  if (context_.isSymbol(method, kSymGetKivInterface)) {
    // The table number is the value a script passes back to compare to name this member.
    v->ops->fromInteger(v, tableNumber_, result);
    return converted;
  }
  if (context_.isSymbol(method, kSymCompare)) {
    // An unknown number (or none) is not another live member.
    QuickTimeAsset* other = count >= 2 ? fromTableNumber(number) : nullptr;
    // Comparing a member with itself gives 1 whenever its file name can be read.
    const bool same = other && other->media_ && sameMember(*media_, *other->media_);
    return v->ops->fromInteger(v, same ? 1 : 0, result);
  }
  if (context_.isSymbol(method, kSymTrackCount))
    return v->ops->fromInteger(v, media_->facts().trackCount, result);
  if (context_.isSymbol(method, kSymTrackStartTime) || context_.isSymbol(method, kSymTrackStopTime) ||
      context_.isSymbol(method, kSymTrackType))
    return trackMethod(method, count, number, result);
  return modlet::kMethodNotHandled;
}

// Needs exactly two arguments; number is a 1-based track index, so for a movie with 3 tracks, 4
// gives kArgumentOutOfRange.
Result QuickTimeAsset::trackMethod(modlet::Symbol method, std::int32_t count, std::int32_t number,
                                   modlet::HostValue* result) {
  modlet::HostValues* v = values_;
  if (count != 2) return modlet::kWrongArgumentCount;
  const bool type = context_.isSymbol(method, kSymTrackType);
  // For trackType the result already holds #video before the index is checked.
  if (type) v->ops->fromSymbol(v, context_.symbols()[kSymVideo], result);
  MoviePlayer* player = media_->GetAnyPlayer(true);
  // The player is opened first so its track count reflects the movie.
  if (player) player->EnsurePlayerOpen();
  // With no player the count is 0, so every number fails the range check and the null player is
  // never used.
  const std::int32_t tracks = player ? player->GetTrackCount() : 0;
  if (number < 1 || number > tracks) return modlet::kArgumentOutOfRange;
  const TrackRef track(*player, number);
  if (type)
    return v->ops->fromSymbol(v, context_.symbols()[mediaTypeSymbol(track.GetTrackMediaType())], result);
  const std::int32_t ticks =
      context_.isSymbol(method, kSymTrackStartTime) ? track.GetTrackStartTicks() : track.GetTrackStopTicks();
  return v->ops->fromInteger(v, ticks, result);
}

}  // namespace cinebox
