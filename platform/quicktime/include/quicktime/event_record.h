// QuickTime's event record and the conversion that turns a window message into one, as the
// movie controller's event call takes it.
#pragma once

#include <cstdint>

#include "quicktime/qt_types.h"

namespace qt {

// Window messages the conversion knows.
enum WindowMessageCode : std::uint32_t {
  kWmLeftButtonDown = 0x201,
  kWmLeftButtonUp = 0x202,
  kWmLeftDoubleClick = 0x203,
  kWmRightButtonDown = 0x204,
  kWmRightButtonUp = 0x205,
  kWmRightDoubleClick = 0x206,
};

enum EventKind : std::uint16_t {
  kNullEvent = 0,
  kMouseDown = 1,
  kMouseUp = 2,
};

// The right button is the control-click of the event model: a contextual click, not a press of
// what lies under the mouse.
inline constexpr std::uint16_t kControlKeyModifier = 0x1000;

struct WindowMessage {
  std::uintptr_t window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;  // the point: vertical in the high 16 bits, horizontal in the low
  std::uint32_t time = 0;
  Point point{0, 0};
};

struct EventRecord {
  std::uint16_t what = kNullEvent;
  std::uintptr_t message = 0;
  std::uint32_t when = 0;
  Point where{0, 0};
  std::uint16_t modifiers = 0;
};

// Mouse messages become presses and releases at the message's point; every other message is a
// null event.
EventRecord windowMessageToEvent(const WindowMessage& message);

}  // namespace qt
