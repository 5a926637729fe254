/*
 * Translates Qt keys and modifiers to and from the program's virtual key codes and shift masks.
 * KeyRouter is an event filter that runs keyDown, keyPress and keyUp handlers on each key event it
 * accepts. Handlers take their arguments by reference, so they can swallow a key by setting it to
 * 0 or change it. A changed key is sent again to the original receiver as a new event, while the
 * replaying flag makes every router let that event pass.
 */
#include "forms/keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace forms {
namespace {

struct KeyPair {
  int qt;
  int vk;
};

// Tab and Backtab, and Return and Enter, share a code; reverse lookup takes the first entry, so
// kVkTab maps back to Key_Tab and kVkReturn to Key_Return.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, kVkBack},  {Qt::Key_Tab, kVkTab},       {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},   {Qt::Key_Enter, kVkReturn},  {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl}, {Qt::Key_Alt, kVkMenu},      {Qt::Key_Pause, kVkPause},
    {Qt::Key_Escape, kVkEscape},   {Qt::Key_Space, kVkSpace},   {Qt::Key_PageUp, kVkPrior},
    {Qt::Key_PageDown, kVkNext},   {Qt::Key_End, kVkEnd},       {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},       {Qt::Key_Up, kVkUp},         {Qt::Key_Right, kVkRight},
    {Qt::Key_Down, kVkDown},       {Qt::Key_Insert, kVkInsert}, {Qt::Key_Delete, kVkDelete},
    {Qt::Key_Menu, kVkApps},
};

// Set while a changed key is handed on, so that routers do not see it a second time.
bool replaying = false;

}  // namespace

int vkFromQtKey(int qtKey) {
  // Letters and digits keep their value, as Qt's codes for them equal the ASCII codes.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // Function keys are contiguous on both sides, so F5 becomes kVkF1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  for (const auto& k : kNamedKeys)
    if (k.qt == qtKey) return k.vk;
  // Zero means "no code"; route() does not call handlers for it.
  return 0;
}

int qtKeyFromVk(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= kVkF1 && vk < kVkF1 + 24) return Qt::Key_F1 + (vk - kVkF1);
  for (const auto& k : kNamedKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

int shiftMaskFromModifiers(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? kShiftMask : 0) |
         (modifiers & Qt::ControlModifier ? kCtrlMask : 0) | (modifiers & Qt::AltModifier ? kAltMask : 0);
}

Qt::KeyboardModifiers modifiersFromShiftMask(int shift) {
  Qt::KeyboardModifiers m;
  if (shift & kShiftMask) m |= Qt::ShiftModifier;
  if (shift & kCtrlMask) m |= Qt::ControlModifier;
  if (shift & kAltMask) m |= Qt::AltModifier;
  return m;
}

KeyRouter::KeyRouter(KeyHandlers h, QObject* parent) : QObject(parent), handlers(std::move(h)) {}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (replaying) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  if (accepts && !accepts(watched)) return false;
  return route(watched, static_cast<QKeyEvent*>(event));
}

bool KeyRouter::route(QObject* receiver, QKeyEvent* event) {
  const int originalCode = vkFromQtKey(event->key());
  const int originalShift = shiftMaskFromModifiers(event->modifiers());
  int keyCode = originalCode;
  int shift = originalShift;
  if (event->type() == QEvent::KeyRelease) {
    if (handlers.keyUp && keyCode) handlers.keyUp(keyCode, shift);
    // A key release is swallowed only when the keyUp handler cleared the code; a changed release
    // code is never sent on.
    return keyCode == 0 && originalCode != 0;
  }
  if (handlers.keyDown && keyCode) {
    handlers.keyDown(keyCode, shift);
    // A cleared key-down code swallows the whole press, and keyPress is not called.
    if (keyCode == 0) return true;
  }
  QString text = event->text();
  // Only single-character text yields a character code; dead keys and multi-character input give
  // 0.
  int keyAscii = text.size() == 1 ? text[0].unicode() : 0;
  const int originalAscii = keyAscii;
  if (handlers.keyPress && keyAscii) {
    handlers.keyPress(keyAscii);
    if (keyAscii == 0) return true;
  }
  // Nothing was changed, so the original event continues to its receiver.
  if (keyCode == originalCode && shift == originalShift && keyAscii == originalAscii) return false;
  // A handler changed the key: the receiver gets the changed one instead.
  int qtKey = keyCode == originalCode ? event->key() : qtKeyFromVk(keyCode);
  QString newText = keyAscii == originalAscii ? text : QString(QChar(keyAscii));
  QKeyEvent changed(QEvent::KeyPress, qtKey, modifiersFromShiftMask(shift), newText, event->isAutoRepeat());
  // Every router ignores the resent event while it is delivered, so no handler runs twice for one
  // keystroke.
  replaying = true;
  QCoreApplication::sendEvent(receiver, &changed);
  replaying = false;
  return true;
}

}  // namespace forms
