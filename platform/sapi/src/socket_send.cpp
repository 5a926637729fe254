/*
 * Sends a buffer without blocking and, whenever the socket's buffer is full, waits with poll for
 * room.
 */
#include "socket_send.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace sapi {
namespace {

// How often a send that waits looks whether its caller gave it up.
constexpr int kLookSliceMs = 100;

}  // namespace

bool sendWhole(int socket, std::span<const uint8_t> bytes, int silenceBoundMs,
               const std::function<bool()>& givenUp) {
  using Clock = std::chrono::steady_clock;
  size_t sent = 0;
  // The silence bound counts from the last byte the peer took, not from the start, so a slow
  // reader that keeps taking bytes is never cut off.
  Clock::time_point lastTaken = Clock::now();
  while (sent < bytes.size()) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += size_t(n);
      lastTaken = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero return counts as the peer gone, as does any error except a full buffer.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (givenUp && givenUp()) return false;
    // With givenUp, the wait is cut into 100 ms slices so the callback is asked again after each;
    // with neither a callback nor a bound, poll waits without end (-1).
    int waitMs = givenUp ? kLookSliceMs : silenceBoundMs;
    if (silenceBoundMs >= 0) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastTaken);
      const int left = silenceBoundMs - int(waited.count());
      if (left <= 0) return false;
      waitMs = waitMs < 0 ? left : std::min(waitMs, left);
    }
    pollfd p{socket, POLLOUT, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace sapi
