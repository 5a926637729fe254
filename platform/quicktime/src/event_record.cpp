/*
 * Turns a window's mouse messages into controller events; any other message becomes a null event
 * that still carries the window, time and point.
 */
#include "quicktime/event_record.h"

namespace qt {

EventRecord windowMessageToEvent(const WindowMessage& message) {
  EventRecord event;
  event.message = message.window;
  event.when = message.time;
  const auto lParam = std::uint32_t(message.lParam);
  event.where = Point{std::int16_t(lParam >> 16), std::int16_t(lParam & 0xFFFF)};
  switch (message.message) {
    case kWmLeftButtonDown:
    case kWmLeftDoubleClick:
      event.what = kMouseDown;
      break;
    case kWmLeftButtonUp:
      event.what = kMouseUp;
      break;
    // Right-button presses and releases come out as the left-button events with the control
    // modifier set.
    case kWmRightButtonDown:
    case kWmRightDoubleClick:
      event.what = kMouseDown;
      event.modifiers = kControlKeyModifier;
      break;
    case kWmRightButtonUp:
      event.what = kMouseUp;
      event.modifiers = kControlKeyModifier;
      break;
    default:
      event.what = kNullEvent;
      break;
  }
  return event;
}

}  // namespace qt
