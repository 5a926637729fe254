#include "socket_send.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace sapi {

bool sendWhole(int socket, std::span<const uint8_t> bytes, int silenceBoundMs) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    pollfd p{socket, POLLOUT, 0};
    const int ready = ::poll(&p, 1, silenceBoundMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
  }
  return true;
}

}  // namespace sapi
