// The host's mouse event record as the sprite actor passes it to a player, and the window
// messages the controller path posts.
#pragma once

#include <cstddef>
#include <cstdint>

#include <quicktime/event_record.h>

namespace cinebox {

struct HostMouseEvent {
  int32_t kind = 0;
  uint32_t reserved0 = 0;
  int16_t v = 0;  // stage coordinates
  uint16_t reserved1 = 0;
  int16_t h = 0;
  uint16_t reserved2 = 0;
  uint32_t when = 0;
  uint32_t reserved3 = 0;
  uint8_t buttons = 0;
  uint8_t reserved4[7] = {};
  uint16_t modifiers = 0;
  uint16_t reserved5 = 0;
};
static_assert(offsetof(HostMouseEvent, v) == 8 && offsetof(HostMouseEvent, h) == 12 &&
              offsetof(HostMouseEvent, when) == 16 && offsetof(HostMouseEvent, buttons) == 24 &&
              offsetof(HostMouseEvent, modifiers) == 32);

// Host event kinds the player treats apart; any other kind is idle time.
enum HostMouseKind : int32_t {
  kMouseDown = 1,
  kMouseDoubleClick = 2,
  kMouseUp = 3,
  kMouseUpOutside = 4,
  kRightMouseDown = 5,
  kRightDoubleClick = 6,
  kRightMouseUp = 7,
  kMouseEnter = 23,
  kMouseLeave = 24,
};

// Button state bits that count as pressed.
inline constexpr uint8_t kPressedButtons = 0x01 | 0x08;

inline constexpr uint32_t kMessageLeftButtonDown = qt::kWmLeftButtonDown;
inline constexpr uint32_t kMessageLeftButtonUp = qt::kWmLeftButtonUp;
inline constexpr uint32_t kMessageLeftDoubleClick = qt::kWmLeftDoubleClick;
inline constexpr uint32_t kMessageRightButtonDown = qt::kWmRightButtonDown;
inline constexpr uint32_t kMessageRightButtonUp = qt::kWmRightButtonUp;
inline constexpr uint32_t kMessageRightDoubleClick = qt::kWmRightDoubleClick;

}  // namespace cinebox
