// Key codes and key routing of forms and controls.
//
// Key handlers see the platform's virtual-key codes and a shift mask, and take their arguments by
// reference: KeyDown and KeyUp handlers swallow a key by setting KeyCode to 0, a KeyPress handler
// cancels a character by setting KeyAscii to 0 or replaces it by another one.
//
//   KeyRouter   an event filter that turns Qt key events into KeyDown / KeyPress / KeyUp calls
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace forms {

// Shift mask bits.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A' is 65, '0' is 48).
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr int kVkPause = 0x13;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPrior = 0x21;
inline constexpr int kVkNext = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkApps = 0x5D;  // the context-menu key
inline constexpr int kVkF1 = 0x70;    // F2 .. F12 follow: kVkF1 + n - 1

// 0 for a key without a virtual-key code.
int vkFromQtKey(int qtKey);
int qtKeyFromVk(int vk);
int shiftMaskFromModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers modifiersFromShiftMask(int shift);

struct KeyHandlers {
  std::function<void(int& keyCode, int& shift)> keyDown;
  std::function<void(int& keyAscii)> keyPress;
  std::function<void(int& keyCode, int& shift)> keyUp;
};

// Routes the key events of the watched object(s) through the handlers, first KeyDown, then (for
// a key that gives a character and was not swallowed) KeyPress; releases through KeyUp. A changed
// key or character reaches the watched object in place of the original.
class KeyRouter : public QObject {
 public:
  explicit KeyRouter(KeyHandlers handlers, QObject* parent = nullptr);
  KeyHandlers handlers;
  // The first delivery of a key event only; used by a form's key preview on the application.
  std::function<bool(QObject* receiver)> accepts;

  // Handles one key event for a receiver; true when the original event must not go on.
  bool route(QObject* receiver, QKeyEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace forms
