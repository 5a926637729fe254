// SIGINT, SIGTERM and SIGHUP handed to the event loop: the handler only writes the signal's number into a
// pipe, and the thread that made the watch gets it as a call, so it can end its work in order.
// SIGINT's handler goes back to the default at once, so a second Ctrl+C ends the process even while
// the thread is busy. SIGTERM stays caught: `timeout` sends it to the process and then to its
// group, and systemd may repeat it, so a second one must not cut the orderly end short. SIGHUP (the
// terminal closed, a remote session dropped) is caught as SIGTERM is: nobody is there to press twice.
// Work that blocks the thread (a render's line the engine's worker hangs on) reads `arrived()` to give
// itself up at once, and the thread then has the signal handed on before its next step.
// A signal the thread has not taken within about a second and a half (it is stuck in work that never
// looks, such as the editor taking in a large document) ends the process as its default would.
// Once the watch goes, the defaults are back, but a SIGTERM or SIGHUP is ignored from then on when
// one was already handled: the program is ending on it. A signal that is ignored when the watch
// begins (nohup ignores SIGHUP, a shell SIGINT for its background jobs) is not watched and stays
// ignored: the user chose that the program outlives the terminal or the Ctrl+C.
#pragma once

#include <QSocketNotifier>
#include <atomic>
#include <functional>
#include <memory>

namespace core {

class TerminationSignals {
 public:
  // Watches SIGINT, SIGTERM and SIGHUP until destroyed; `onSignal` runs on the creating thread's event loop.
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Ends the process as the signal's default would have (the caller had nothing to end in order).
  static void endByDefault(int signalNumber);
  // True for good once the handler took a signal while a watch was there; set in the handler itself,
  // so any thread sees it while the watching thread is busy.
  static const std::atomic<bool>& arrived();
  // Hands the signals that arrived to `onSignal` now rather than at the event loop's next turn: for a
  // step that must not be taken before they are handled. The watching thread only.
  static void deliverPending();

 private:
  class Watchdog;
  void readSignals();

  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<Watchdog> watchdog_;
  bool received_ = false;  // a signal was handed on
};

}  // namespace core
