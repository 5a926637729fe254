// Window subclassing: an owner watches chosen messages of a window it did not create.
//
//   SuperClassI   the owner's side: Before (may swallow a message) and After (may change the result)
//   SuperClassC   puts its own procedure in front of one window's procedure and routes each listed
//                 message to the owner before or after the window's previous procedure
//
// The owner is held without ownership and must outlive the subclassing; destroying a
// SuperClassC that is still subclassed puts the previous procedure back.
#pragma once

#include <msgwin/msgwin.h>
#include <cstdint>
#include <memory>

class SuperClassI {
 public:
  virtual ~SuperClassI() = default;
  virtual void After(msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg, msgwin::Wparam wParam,
                     msgwin::Lparam lParam) = 0;
  virtual void Before(msgwin::Lresult& lHandled, msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg,
                      msgwin::Wparam wParam, msgwin::Lparam lParam) = 0;
};

class SuperClassC {
 public:
  static constexpr int kMaxMessages = 34;

  SuperClassC();
  ~SuperClassC();
  SuperClassC(const SuperClassC&) = delete;
  SuperClassC& operator=(const SuperClassC&) = delete;

  // Listed before Subclass; the first entry for a number decides, and an entry added once the
  // window is subclassed is not consulted. Throws std::out_of_range past kMaxMessages entries, a
  // programming error of the caller.
  void AddMsg(uint32_t MsgNum, bool Before);
  void Subclass(msgwin::Hwnd hWndSub, SuperClassI* Owner, bool AllMsgs);
  void UnSubclass();
  bool isSubclassed() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};
