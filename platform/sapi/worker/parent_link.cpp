#include "parent_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "socket_send.h"

namespace sapi {
namespace {

constexpr size_t kReadBytes = 65536;

// Set when bytes of the parent may be waiting unread. The kernel signals only bytes that arrive
// while no read waits for them, so a waiting read sets it too: what it left stays for poll().
std::atomic<bool> parentWrote{true};
static_assert(std::atomic<bool>::is_always_lock_free);

void noteParentWrote(int) {
  parentWrote.store(true);
}

// Has SIGIO come to this process when the socket has bytes to read; false when it cannot be had.
bool signalWhenReadable(int socket) {
  struct sigaction action {};
  action.sa_handler = noteParentWrote;
  action.sa_flags = SA_RESTART;  // the engine's own reads go on
  sigemptyset(&action.sa_mask);
  sigset_t io;
  sigemptyset(&io);
  sigaddset(&io, SIGIO);
  if (::sigaction(SIGIO, &action, nullptr) != 0 || ::sigprocmask(SIG_UNBLOCK, &io, nullptr) != 0)
    return false;
  const int flags = ::fcntl(socket, F_GETFL);
  return flags >= 0 && ::fcntl(socket, F_SETOWN, ::getpid()) == 0 &&
         ::fcntl(socket, F_SETFL, flags | O_ASYNC) == 0;
}

}  // namespace

void parentGone() {
  ::_exit(0);
}

ParentLink::ParentLink(int socket, size_t maxFrame)
    : socket_(socket), reader_(maxFrame), signalled_(signalWhenReadable(socket)) {}

void ParentLink::send(const std::vector<uint8_t>& bytes) {
  if (!sendWhole(socket_, bytes)) parentGone();
}

ParentLink::Read ParentLink::readSome(bool wait) {
  while (true) {
    // The bytes go straight into the reader's buffer.
    const std::span<uint8_t> room = reader_.space(kReadBytes);
    const ssize_t n = ::recv(socket_, room.data(), room.size(), wait ? 0 : MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::Nothing;
    if (n <= 0) return Read::Gone;
    if (wait) parentWrote.store(true);
    reader_.added(size_t(n));
    while (auto frame = reader_.next()) inbox_.push_back(std::move(*frame));
    return reader_.broken() ? Read::Gone : Read::Frames;
  }
}

std::optional<Frame> ParentLink::next() {
  while (inbox_.empty())
    if (readSome(true) == Read::Gone) return std::nullopt;
  Frame frame = std::move(inbox_.front());
  inbox_.pop_front();
  return frame;
}

void ParentLink::poll() {
  if (signalled_ && !parentWrote.exchange(false)) return;
  // Everything that came before the mark was cleared: later bytes signal again.
  while (true) {
    const Read read = readSome(false);
    if (read == Read::Gone) parentGone();
    if (read == Read::Nothing || !signalled_) return;
  }
}

}  // namespace sapi
