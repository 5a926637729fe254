// The basic types of the QuickTime stand-in: results, four-character codes, fixed-point numbers,
// QuickDraw rectangles and colours, and movable memory handles.
#pragma once

#include <cstdint>

namespace qt {

using OSErr = std::int16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using Fixed = std::int32_t;  // 16.16
using Ptr = char*;
using Handle = char**;

constexpr OSType fourCharCode(const char (&code)[5]) {
  return OSType(std::uint8_t(code[0])) << 24 | OSType(std::uint8_t(code[1])) << 16 |
         OSType(std::uint8_t(code[2])) << 8 | OSType(std::uint8_t(code[3]));
}

inline constexpr OSErr kNoErr = 0;
inline constexpr OSErr kParamErr = -50;
inline constexpr OSErr kMemFullErr = -108;
inline constexpr OSErr kNilHandleErr = -109;
inline constexpr OSErr kMemWZErr = -111;  // a disposed or unknown handle
inline constexpr OSErr kQtmlDllLoadErr = -2092;
inline constexpr OSErr kQtmlUninitErr = -2093;
inline constexpr OSErr kGestaltUndefSelectorErr = -5551;

// QuickDraw's rectangle: 16-bit, top, left, bottom, right.
struct Rect {
  std::int16_t top, left, bottom, right;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Point {
  std::int16_t v, h;
  friend bool operator==(const Point&, const Point&) = default;
};
struct RGBColor {
  std::uint16_t red, green, blue;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

}  // namespace qt
