#include "parent_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "socket_send.h"

namespace sapi {

void parentGone() {
  ::_exit(0);
}

void ParentLink::send(const std::vector<uint8_t>& bytes) {
  if (!sendWhole(socket_, bytes)) parentGone();
}

bool ParentLink::readSome(bool wait) {
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, wait ? 0 : MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    reader_.feed(std::span(buffer, size_t(n)));
    while (auto frame = reader_.next()) inbox_.push_back(std::move(*frame));
    return !reader_.broken();
  }
}

std::optional<Frame> ParentLink::next() {
  while (inbox_.empty())
    if (!readSome(true)) return std::nullopt;
  Frame frame = std::move(inbox_.front());
  inbox_.pop_front();
  return frame;
}

void ParentLink::poll() {
  if (!readSome(false)) parentGone();
}

}  // namespace sapi
