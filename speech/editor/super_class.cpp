/*
 * Subclasses a window for an owner. Subclass saves the window's procedure and installs a lambda
 * that shares State. State's route sends each listed message to the owner's Before or After,
 * around the previous procedure. UnSubclass puts the previous procedure back and sets passThrough
 * in the shared State. Any copy of the lambda still in use then forwards every message unchanged.
 */
#include "editor/super_class.h"

#include <stdexcept>
#include <vector>

struct SuperClassC::State {
  struct Entry {
    uint32_t msg;
    bool before;
  };
  msgwin::Hwnd hwnd = 0;
  msgwin::WindowProc previous;
  SuperClassI* owner = nullptr;
  bool allMsgs = false;
  bool subclassed = false;
  // Set by UnSubclass: anyone still holding our procedure reaches the previous one directly.
  bool passThrough = false;
  std::vector<Entry> messages;
  // How many entries the installed procedure consults: those listed when Subclass ran.
  size_t consulted = 0;

  msgwin::Lresult route(msgwin::Hwnd h, uint32_t m, msgwin::Wparam w, msgwin::Lparam l) {
    // After UnSubclass, or with no owner, a message goes to the previous procedure untouched.
    if (passThrough || !owner) return msgwin::callWindowProc(previous, h, m, w, l);
    bool before = false;
    // With AllMsgs, before stays false, so every message goes through After only.
    if (!allMsgs) {
      const Entry* found = nullptr;
      // Only the first entry with a number decides, and only among the entries listed when
      // Subclass ran.
      for (size_t i = 0; i < consulted && i < messages.size(); ++i) {
        if (messages[i].msg == m) {
          found = &messages[i];
          break;
        }
      }
      if (!found) return msgwin::callWindowProc(previous, h, m, w, l);
      before = found->before;
    }
    if (before) {
      msgwin::Lresult handled = 0;
      msgwin::Lresult result = 0;
      owner->Before(handled, result, h, m, w, l);
      // A nonzero handled swallows the message; the previous procedure never sees it and Before's
      // result is returned.
      if (handled != 0) return result;
      return msgwin::callWindowProc(previous, h, m, w, l);
    }
    msgwin::Lresult result = msgwin::callWindowProc(previous, h, m, w, l);
    owner->After(result, h, m, w, l);
    return result;
  }
};

SuperClassC::SuperClassC() : state_(std::make_shared<State>()) {}

SuperClassC::~SuperClassC() {
  UnSubclass();
}

void SuperClassC::AddMsg(uint32_t MsgNum, bool Before) {
  if (state_->messages.size() >= kMaxMessages) throw std::out_of_range("SuperClassC: message list is full");
  state_->messages.push_back({MsgNum, Before});
}

void SuperClassC::Subclass(msgwin::Hwnd hWndSub, SuperClassI* Owner, bool AllMsgs) {
  State& s = *state_;
  s.allMsgs = AllMsgs;
  s.hwnd = hWndSub;
  s.owner = Owner;
  s.previous = msgwin::windowProc(hWndSub);
  s.consulted = s.messages.size();
  // The procedure shares the state, so it stays valid for whoever captured it.
  std::shared_ptr<State> state = state_;
  msgwin::setWindowProc(hWndSub, [state](msgwin::Hwnd h, uint32_t m, msgwin::Wparam w, msgwin::Lparam l) {
    return state->route(h, m, w, l);
  });
  s.subclassed = true;
}

void SuperClassC::UnSubclass() {
  State& s = *state_;
  // A second call, including the destructor's after an explicit UnSubclass, does nothing.
  if (!s.subclassed) return;
  s.passThrough = true;
  msgwin::setWindowProc(s.hwnd, s.previous);
  // With the list cleared, a later Subclass consults only messages added after this.
  s.messages.clear();
  s.subclassed = false;
}

bool SuperClassC::isSubclassed() const {
  return state_->subclassed;
}
