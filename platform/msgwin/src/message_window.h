// The QObject behind a handle: it lives in the owning thread, receives posted messages, sends
// from other threads and timer events there, and calls the installed window procedure.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <mutex>

#include "msgwin/msgwin.h"

namespace msgwin::detail {

class MessageWindow : public QObject {
 public:
  MessageWindow(Hwnd hwnd, WindowProc proc, QWidget* widget);
  ~MessageWindow() override;

  Hwnd hwnd() const { return hwnd_; }
  QWidget* widget() const { return widget_.data(); }

  WindowProc proc() const;
  WindowProc replaceProc(WindowProc proc);
  Lresult dispatch(uint32_t msg, Wparam wParam, Lparam lParam);

  bool startTimer(uintptr_t id, unsigned intervalMs);
  bool stopTimer(uintptr_t id);

  uint32_t exStyle = 0;
  bool dead = false;
  bool deferredDeletion = false;  // destroyed, left to the event loop to delete

 protected:
  bool event(QEvent* e) override;

 private:
  Hwnd hwnd_;
  mutable std::mutex procMutex_;
  WindowProc proc_;
  QPointer<QWidget> widget_;
  std::map<uintptr_t, int> timers_;  // our id -> Qt's timer id
};

// The table of live handles. lookup() holds the table lock for the duration of the callback, so
// a window cannot be freed while a message is being queued for it.
Hwnd registerWindow(MessageWindow* window);
Hwnd nextHandle();
void unregisterWindow(Hwnd hwnd);
bool withWindow(Hwnd hwnd, const std::function<void(MessageWindow&)>& fn);
MessageWindow* findWindow(Hwnd hwnd);  // owning thread only

}  // namespace msgwin::detail
