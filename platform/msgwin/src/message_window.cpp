#include "message_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>
#include <atomic>
#include <future>
#include <unordered_map>

namespace msgwin::detail {
namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
  PostedMessage(uint32_t m, Wparam w, Lparam l) : QEvent(kPostedType), msg(m), wParam(w), lParam(l) {}
  uint32_t msg;
  Wparam wParam;
  Lparam lParam;
};

// A send from another thread: the sender waits on the promise. A window that dies first drops
// the event, and the destructor answers 0 so the sender never hangs.
struct SentMessage : QEvent {
  SentMessage(uint32_t m, Wparam w, Lparam l) : QEvent(kSentType), msg(m), wParam(w), lParam(l) {}
  ~SentMessage() override {
    if (!answered) answer.set_value(0);
  }
  uint32_t msg;
  Wparam wParam;
  Lparam lParam;
  bool answered = false;
  std::promise<Lresult> answer;
};

std::mutex tableMutex;
// Never destroyed: a window may be let go of by the exit handlers, after the statics of this
// library were destroyed (a control held in a container's static smart pointer).
std::unordered_map<Hwnd, MessageWindow*>& table = *new std::unordered_map<Hwnd, MessageWindow*>;
std::atomic<Hwnd> lastHandle{0x10000};
// Destroyed windows the event loop has yet to delete: their code must stay loaded until then.
std::atomic<int> awaitingDeletion{0};

}  // namespace

MessageWindow::MessageWindow(Hwnd hwnd, WindowProc proc, QWidget* widget)
    : hwnd_(hwnd), proc_(std::move(proc)), widget_(widget) {}

MessageWindow::~MessageWindow() {
  unregisterWindow(hwnd_);
  if (deferredDeletion) --awaitingDeletion;
}

WindowProc MessageWindow::proc() const {
  std::lock_guard lock(procMutex_);
  return proc_;
}

WindowProc MessageWindow::replaceProc(WindowProc proc) {
  std::lock_guard lock(procMutex_);
  std::swap(proc_, proc);
  return proc;
}

Lresult MessageWindow::dispatch(uint32_t msg, Wparam wParam, Lparam lParam) {
  if (dead) return 0;
  WindowProc p = proc();
  return p ? p(hwnd_, msg, wParam, lParam) : 0;
}

bool MessageWindow::startTimer(uintptr_t id, unsigned intervalMs) {
  stopTimer(id);
  int qtId = QObject::startTimer(static_cast<int>(intervalMs));
  if (qtId == 0) return false;
  timers_[id] = qtId;
  return true;
}

bool MessageWindow::stopTimer(uintptr_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  killTimer(it->second);
  timers_.erase(it);
  return true;
}

bool MessageWindow::event(QEvent* e) {
  if (e->type() == kPostedType) {
    auto* m = static_cast<PostedMessage*>(e);
    dispatch(m->msg, m->wParam, m->lParam);
    return true;
  }
  if (e->type() == kSentType) {
    auto* m = static_cast<SentMessage*>(e);
    Lresult r = dispatch(m->msg, m->wParam, m->lParam);
    m->answered = true;
    m->answer.set_value(r);
    return true;
  }
  if (e->type() == QEvent::Timer) {
    int qtId = static_cast<QTimerEvent*>(e)->timerId();
    for (const auto& [id, tid] : timers_) {
      if (tid == qtId) {
        dispatch(kWmTimer, id, 0);
        return true;
      }
    }
  }
  return QObject::event(e);
}

Hwnd nextHandle() {
  return lastHandle.fetch_add(4) + 4;
}

Hwnd registerWindow(MessageWindow* window) {
  std::lock_guard lock(tableMutex);
  table[window->hwnd()] = window;
  return window->hwnd();
}

void unregisterWindow(Hwnd hwnd) {
  std::lock_guard lock(tableMutex);
  table.erase(hwnd);
}

bool withWindow(Hwnd hwnd, const std::function<void(MessageWindow&)>& fn) {
  std::lock_guard lock(tableMutex);
  auto it = table.find(hwnd);
  if (it == table.end() || it->second->dead) return false;
  fn(*it->second);
  return true;
}

MessageWindow* findWindow(Hwnd hwnd) {
  std::lock_guard lock(tableMutex);
  auto it = table.find(hwnd);
  return it == table.end() || it->second->dead ? nullptr : it->second;
}

}  // namespace msgwin::detail

namespace msgwin {
using detail::findWindow;
using detail::MessageWindow;
using detail::withWindow;

Hwnd createWindow(WindowProc proc) {
  auto* window = new MessageWindow(detail::nextHandle(), std::move(proc), nullptr);
  Hwnd hwnd = detail::registerWindow(window);
  window->dispatch(kWmCreate, 0, 0);
  return hwnd;
}

bool destroyWindow(Hwnd hwnd) {
  MessageWindow* window = findWindow(hwnd);
  if (!window || window->widget()) return false;
  window->dispatch(kWmDestroy, 0, 0);
  window->dead = true;
  // The procedure goes now, while its code is surely loaded: a library that made the window may be
  // unloaded before the event loop deletes it. A procedure that destroys its own window runs on
  // from the copy dispatch holds.
  window->replaceProc(nullptr);
  detail::unregisterWindow(hwnd);
  // Deferred: the procedure may be the caller, and queued messages must find a dead window. Once
  // the application is gone no event loop runs again to delete it: a window let go of while the
  // process ends goes at once.
  if (QCoreApplication::instance()) {
    window->deferredDeletion = true;
    ++detail::awaitingDeletion;
    window->deleteLater();
  } else {
    delete window;
  }
  return true;
}

bool deletionsPending() {
  return detail::awaitingDeletion > 0;
}

bool isWindow(Hwnd hwnd) {
  return findWindow(hwnd) != nullptr;
}

QWidget* widgetOf(Hwnd hwnd) {
  MessageWindow* window = findWindow(hwnd);
  return window ? window->widget() : nullptr;
}

WindowProc windowProc(Hwnd hwnd) {
  WindowProc p;
  withWindow(hwnd, [&](MessageWindow& w) { p = w.proc(); });
  return p;
}

WindowProc setWindowProc(Hwnd hwnd, WindowProc proc) {
  WindowProc old;
  withWindow(hwnd, [&](MessageWindow& w) { old = w.replaceProc(std::move(proc)); });
  return old;
}

Lresult callWindowProc(const WindowProc& proc, Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

Lresult defWindowProc(Hwnd, uint32_t, Wparam, Lparam) {
  return 0;
}

bool postMessage(Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam) {
  return withWindow(hwnd, [&](MessageWindow& w) {
    QCoreApplication::postEvent(&w, new detail::PostedMessage(msg, wParam, lParam));
  });
}

Lresult sendMessage(Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam) {
  MessageWindow* same = nullptr;
  std::future<Lresult> answer;
  bool known = withWindow(hwnd, [&](MessageWindow& w) {
    if (w.thread() == QThread::currentThread()) {
      same = &w;
      return;
    }
    auto* sent = new detail::SentMessage(msg, wParam, lParam);
    answer = sent->answer.get_future();
    QCoreApplication::postEvent(&w, sent);
  });
  if (!known) return 0;
  // The table lock is released before the procedure runs, so it may create or destroy windows.
  if (same) return same->dispatch(msg, wParam, lParam);
  return answer.get();
}

bool setTimer(Hwnd hwnd, uintptr_t id, unsigned intervalMs) {
  MessageWindow* window = findWindow(hwnd);
  return window && window->thread() == QThread::currentThread() && window->startTimer(id, intervalMs);
}

bool killTimer(Hwnd hwnd, uintptr_t id) {
  MessageWindow* window = findWindow(hwnd);
  return window && window->thread() == QThread::currentThread() && window->stopTimer(id);
}

}  // namespace msgwin
