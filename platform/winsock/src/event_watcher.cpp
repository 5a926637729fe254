#include "event_watcher.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <core/descriptor_floor.h>

#include "notice_post.h"
#include "wsa_state.h"

namespace ws::detail {

EventWatcher& EventWatcher::instance() {
  static EventWatcher watcher;
  return watcher;
}

EventWatcher::EventWatcher() = default;

// The poll thread starts with the first selected socket, and again on a later select when the
// system had no thread or descriptor to spare before.
bool EventWatcher::ensureRunning() {
  if (wakeFd_ < 0) wakeFd_ = core::aboveStandardStreams(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (wakeFd_ < 0) return false;
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Runs when the library is unloaded: the poll thread must be gone before its code is.
EventWatcher::~EventWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void EventWatcher::wake() {
  if (wakeFd_ < 0) return;  // no thread to wake
  uint64_t one = 1;
  [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
}

void EventWatcher::post(const Entry& e, long event, int error) {
  if (e.window && (e.mask & event)) postNotice(e.window, e.message, 0, makeNoticeParam(int(event), error));
}

bool EventWatcher::select(int fd, HWND window, u_int message, long mask) {
  std::lock_guard lock(mutex_);
  if (mask == 0 || !window) {
    entries_.erase(fd);
  } else {
    if (!ensureRunning()) return false;
    Entry& e = entries_[fd];
    e.window = window;
    e.message = message;
    e.mask = mask;
    e.readArmed = true;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (e.phase == Phase::Idle && getpeername(fd, reinterpret_cast<::sockaddr*>(&peer), &len) == 0) {
      e.phase = Phase::Connected;
    }
    // On a connected socket the program may write at once; say so, as a fresh select does.
    e.writeArmed = e.phase == Phase::Connected;
  }
  wake();
  return true;
}

bool EventWatcher::isSelected(int fd) {
  std::lock_guard lock(mutex_);
  return entries_.count(fd) != 0;
}

void EventWatcher::connectStarted(int fd) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(fd);
  if (it == entries_.end()) return;
  it->second.phase = Phase::Connecting;
  wake();
}

void EventWatcher::connectDone(int fd) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(fd);
  if (it == entries_.end()) return;
  handleConnectResult(fd, it->second, 0);
  wake();
}

void EventWatcher::readCalled(int fd) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(fd);
  if (it == entries_.end() || it->second.readArmed) return;
  it->second.readArmed = true;
  wake();
}

void EventWatcher::sendBlocked(int fd) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(fd);
  if (it == entries_.end()) return;
  it->second.writeArmed = true;
  wake();
}

void EventWatcher::remove(int fd) {
  std::lock_guard lock(mutex_);
  entries_.erase(fd);
  wake();
}

void EventWatcher::handleConnectResult(int, Entry& e, int error) {
  post(e, kFdConnect, error);
  if (error != 0) {
    e.phase = Phase::Closed;
    return;
  }
  e.phase = Phase::Connected;
  e.writeArmed = true;  // the poll loop announces the writable socket next
}

void EventWatcher::handleReadable(int fd, Entry& e) {
  char byte;
  ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    post(e, kFdRead, 0);  // nothing is posted when only the close is wanted
    e.readArmed = false;  // until the program reads
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  post(e, kFdClose, n == 0 ? 0 : fromErrno(errno));
  e.phase = Phase::Closed;
}

// The poll thread: builds the set of sockets that wait for something, polls them with the wake
// descriptor, and turns what it sees into notices.
void EventWatcher::run() {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      for (auto& [fd, e] : entries_) {
        short events = 0;
        if (e.phase == Phase::Connecting) events = POLLOUT;
        if (e.phase == Phase::Connected) {
          if (e.readArmed && (e.mask & (kFdRead | kFdClose))) events |= POLLIN;
          if (e.writeArmed) events |= POLLOUT;
        }
        if (events) fds.push_back({fd, events, 0});
      }
    }
    int ready = poll(fds.data(), fds.size(), -1);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] auto n = read(wakeFd_, &count, sizeof count);
    }
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto it = entries_.find(fds[i].fd);
      if (it == entries_.end()) continue;
      Entry& e = it->second;
      int fd = fds[i].fd;
      if (e.phase == Phase::Connecting) {
        int soError = 0;
        socklen_t len = sizeof soError;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        handleConnectResult(fd, e, fromErrno(soError));
        continue;
      }
      if (e.phase != Phase::Connected) continue;
      if (e.readArmed && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        handleReadable(fd, e);
      }
      if (e.phase == Phase::Connected && e.writeArmed && (fds[i].revents & POLLOUT)) {
        post(e, kFdWrite, 0);
        e.writeArmed = false;
      }
    }
  }
}

}  // namespace ws::detail
