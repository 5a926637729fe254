// Plain values shared by the movie layer: times, rectangle arithmetic and the error codes that
// movie calls leave behind. Codes, fixed numbers and rectangles are the core's.
#pragma once

#include <cstdint>
#include <string>

#include "quicktime/fixed_math.h"
#include "quicktime/qt_types.h"
#include "quicktime/quickdraw.h"

namespace qt {

using TimeValue = int64_t;
using TimeScale = int32_t;

std::string fourCCText(OSType code);

// Media types and sample formats the layer knows by name.
inline constexpr OSType kVideoMedia = fourCharCode("vide");
inline constexpr OSType kSoundMedia = fourCharCode("soun");
inline constexpr OSType kTextMedia = fourCharCode("text");
inline constexpr OSType kMpegMedia = fourCharCode("MPEG");
inline constexpr OSType kTimeCodeMedia = fourCharCode("tmcd");

// Rectangle arithmetic beside QuickDraw's own calls, on values.
inline int rectWidth(const Rect& r) {
  return r.right - r.left;
}
inline int rectHeight(const Rect& r) {
  return r.bottom - r.top;
}
inline bool rectContains(const Rect& r, int v, int h) {
  return v >= r.top && v < r.bottom && h >= r.left && h < r.right;
}
inline Rect movedRect(Rect r, int dh, int dv) {
  offsetRect(&r, short(dh), short(dv));
  return r;
}
inline Rect commonRect(const Rect& a, const Rect& b) {
  Rect common{};
  sectRect(&a, &b, &common);
  return common;
}

// Error codes left for GetMoviesError.
// (kNoErr, kParamErr and kMemFullErr are the core's.)
using MovieError = OSErr;
inline constexpr OSErr kIoErr = -36;
inline constexpr OSErr kFileNotFound = -43;
inline constexpr OSErr kPermissionErr = -54;
inline constexpr OSErr kCouldNotResolveDataRef = -2000;
inline constexpr OSErr kBadImageDescription = -2001;
inline constexpr OSErr kCantFindHandler = -2003;
inline constexpr OSErr kInvalidMedia = -2008;
inline constexpr OSErr kInvalidTrack = -2009;
inline constexpr OSErr kInvalidMovie = -2010;
inline constexpr OSErr kInvalidSampleTable = -2011;
inline constexpr OSErr kInvalidTime = -2015;
inline constexpr OSErr kUserDataItemNotFound = -2026;
inline constexpr OSErr kMaxSizeToGrowTooSmall = -2027;
inline constexpr OSErr kBadTrackIndex = -2028;
inline constexpr OSErr kInvalidRect = -2036;
inline constexpr OSErr kInvalidSampleDescription = -2041;
inline constexpr OSErr kDataNotOpenForRead = -2042;

}  // namespace qt
