// Plain values shared by the movie layer: four-character codes, 16.16 fixed numbers, rectangles
// and the error codes that movie calls leave behind.
#pragma once

#include <cstdint>
#include <string>

namespace qtml {

using FourCC = uint32_t;
using Fixed = int32_t;  // 16.16
using TimeValue = int64_t;
using TimeScale = int32_t;

constexpr FourCC fourCC(const char (&s)[5]) {
  return (FourCC(uint8_t(s[0])) << 24) | (FourCC(uint8_t(s[1])) << 16) | (FourCC(uint8_t(s[2])) << 8) |
         FourCC(uint8_t(s[3]));
}
std::string fourCCText(FourCC code);

constexpr Fixed kFixedOne = 0x10000;
inline Fixed doubleToFixed(double value) { return Fixed(value * 65536.0); }
inline double fixedToDouble(Fixed value) { return value / 65536.0; }
// The classic fixed-point helpers: division by zero and overflow saturate instead of trapping.
Fixed fixedDivide(Fixed numerator, Fixed denominator);
Fixed fixedMultiply(Fixed a, Fixed b);

// Media types and sample formats the layer knows by name.
inline constexpr FourCC kVideoMedia = fourCC("vide");
inline constexpr FourCC kSoundMedia = fourCC("soun");
inline constexpr FourCC kTextMedia = fourCC("text");
inline constexpr FourCC kMpegMedia = fourCC("MPEG");
inline constexpr FourCC kTimeCodeMedia = fourCC("tmcd");

// Rectangle in 16-bit QuickDraw order: top, left, bottom, right.
struct QRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return bottom <= top || right <= left; }
  bool contains(int v, int h) const { return v >= top && v < bottom && h >= left && h < right; }
  QRect offset(int dh, int dv) const {
    return {int16_t(top + dv), int16_t(left + dh), int16_t(bottom + dv), int16_t(right + dh)};
  }
  friend bool operator==(const QRect&, const QRect&) = default;
};
QRect intersect(const QRect& a, const QRect& b);

// Error codes left for GetMoviesError.
enum MovieError : int16_t {
  kNoErr = 0,
  kFileNotFound = -43,
  kParamErr = -50,
  kPermissionErr = -54,
  kMemFullErr = -108,
  kCouldNotResolveDataRef = -2000,
  kBadImageDescription = -2001,
  kCantFindHandler = -2003,
  kInvalidMedia = -2008,
  kInvalidTrack = -2009,
  kInvalidMovie = -2010,
  kInvalidSampleTable = -2011,
  kInvalidTime = -2015,
  kUserDataItemNotFound = -2026,
  kMaxSizeToGrowTooSmall = -2027,
  kBadTrackIndex = -2028,
  kInvalidRect = -2036,
  kInvalidSampleDescription = -2041,
  kDataNotOpenForRead = -2042,
};

}  // namespace qtml
