// Socket events for WSAAsyncSelect: one thread polls every selected socket and posts the events as
// window messages with Winsock's re-enabling rules: a read notice is not repeated until the
// program calls recv (which re-enables it, so data left over is announced again), a write notice
// comes after the connection is made and again after a send that would have blocked, and the close
// notice comes once, after the data before it was read.
#pragma once

#include <map>
#include <mutex>
#include <thread>

#include <winsock/winsock_api.h>

namespace ws::detail {

class EventWatcher {
 public:
  static EventWatcher& instance();
  ~EventWatcher();

  // A mask of 0 stops the notices for the socket. False when no notices can come: the poll thread
  // cannot be started.
  bool select(int fd, HWND window, u_int message, long mask);
  bool isSelected(int fd);
  // connect answered "in progress": its result comes as a connect notice.
  void connectStarted(int fd);
  // connect succeeded at once: the connect and write notices are posted now.
  void connectDone(int fd);
  void readCalled(int fd);
  void sendBlocked(int fd);
  void remove(int fd);

 private:
  enum class Phase { Idle, Connecting, Connected, Closed };
  struct Entry {
    HWND window = 0;
    u_int message = 0;
    long mask = 0;
    Phase phase = Phase::Idle;
    bool readArmed = true;
    bool writeArmed = false;
  };

  EventWatcher();
  bool ensureRunning();
  void run();
  void wake();
  void post(const Entry& e, long event, int error);
  void handleConnectResult(int fd, Entry& e, int error);
  void handleReadable(int fd, Entry& e);

  std::mutex mutex_;
  std::map<int, Entry> entries_;
  int wakeFd_ = -1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ws::detail
