/*
 * Implements the socket calls over POSIX descriptors, with the descriptor number serving as the
 * SOCKET value in both directions. Failures store a Winsock code in the thread's last error and
 * return SOCKET_ERROR or INVALID_SOCKET. Calls that change a socket's readiness tell the shared
 * EventWatcher. Closing removes the socket, connect reports its start or completion, a full send
 * and every recv report back, and asyncSelect makes the descriptor non-blocking before registering
 * the window and message.
 */
#include "socket_calls.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <core/descriptor_floor.h>

#include "event_watcher.h"
#include "wsa_state.h"

namespace ws::detail {
namespace {

// Guards every call here except inetAddr: with no WSAStartup still counted, the call fails with
// WSANOTINITIALISED.
bool requireStarted() {
  if (started()) return true;
  setLastError(kWsaNotinitialised);
  return false;
}

// Answers SOCKET_ERROR so int-returning calls can end with it directly; openSocket ignores the
// result and returns INVALID_SOCKET itself.
int failWithErrno() {
  setLastError(fromErrno(errno));
  return kSocketError;
}

// A SOCKET is narrowed to int for POSIX, so closeSocket and asyncSelect refuse INVALID_SOCKET and
// values above INT_MAX with WSAENOTSOCK.
bool validSocket(SOCKET s) {
  return s != kInvalidSocket && s <= SOCKET(0x7FFFFFFF);
}

}  // namespace

SOCKET openSocket(int af, int type, int protocol) {
  if (!requireStarted()) return kInvalidSocket;
  // Only AF_INET is served; any type other than kSockStream is opened as SOCK_DGRAM.
  if (af != kAfInet) {
    setLastError(kWsaEafnosupport);
    return kInvalidSocket;
  }
  // Clear of 0-2: a host started with its standard streams closed would otherwise print into the
  // connection.
  int fd = core::aboveStandardStreams(
      ::socket(AF_INET, (type == kSockStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, protocol));
  if (fd < 0) {
    failWithErrno();
    return kInvalidSocket;
  }
  return SOCKET(fd);
}

int closeSocket(SOCKET s) {
  if (!requireStarted()) return kSocketError;
  if (!validSocket(s)) {
    setLastError(kWsaEnotsock);
    return kSocketError;
  }
  // The watcher forgets the descriptor before close, because the kernel may give that number to
  // the next descriptor opened.
  EventWatcher::instance().remove(int(s));
  if (::close(int(s)) != 0) return failWithErrno();
  return 0;
}

int connectSocket(SOCKET s, const sockaddr* name, int namelen) {
  if (!requireStarted()) return kSocketError;
  if (!name || namelen < int(sizeof(sockaddr_in))) {
    setLastError(kWsaEfault);
    return kSocketError;
  }
  // Only port and address are copied into a fresh POSIX sockaddr_in with AF_INET set, so the
  // caller's family field and layout never reach connect.
  const auto* in = reinterpret_cast<const sockaddr_in*>(name);
  ::sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = in->sin_port;
  target.sin_addr.s_addr = in->sin_addr.s_addr;
  int fd = int(s);
  if (::connect(fd, reinterpret_cast<::sockaddr*>(&target), sizeof target) == 0) {
    EventWatcher::instance().connectDone(fd);
    return 0;
  }
  // errno is saved at once. EINPROGRESS, a non-blocking connect's answer, starts the watcher's
  // wait and reaches the caller as WSAEWOULDBLOCK via fromErrno.
  int err = errno;
  if (err == EINPROGRESS) EventWatcher::instance().connectStarted(fd);
  setLastError(fromErrno(err));
  return kSocketError;
}

int sendBytes(SOCKET s, const char* buf, int len, int flags) {
  if (!requireStarted()) return kSocketError;
  // A peer that closed must not end the process with SIGPIPE.
  ssize_t n = ::send(int(s), buf, size_t(len), flags | MSG_NOSIGNAL);
  if (n >= 0) return int(n);
  int err = errno;
  if (err == EAGAIN || err == EWOULDBLOCK) EventWatcher::instance().sendBlocked(int(s));
  setLastError(fromErrno(err));
  return kSocketError;
}

int recvBytes(SOCKET s, char* buf, int len, int flags) {
  if (!requireStarted()) return kSocketError;
  ssize_t n = ::recv(int(s), buf, size_t(len), flags);
  // errno is read before readCalled can overwrite it; readCalled runs after failures too.
  int err = errno;
  // Reading re-enables the read notice; data left over is announced again.
  EventWatcher::instance().readCalled(int(s));
  if (n >= 0) return int(n);
  setLastError(fromErrno(err));
  return kSocketError;
}

int asyncSelect(SOCKET s, HWND window, u_int message, long events) {
  if (!requireStarted()) return kSocketError;
  if (!validSocket(s)) {
    setLastError(kWsaEnotsock);
    return kSocketError;
  }
  int fd = int(s);
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return failWithErrno();
  // As on the original platform, a selected socket is non-blocking for good.
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return failWithErrno();
  // A watcher that cannot take the socket leaves it non-blocking and the call fails with
  // WSAENOBUFS.
  if (!EventWatcher::instance().select(fd, window, message, events)) {
    setLastError(kWsaEnobufs);
    return kSocketError;
  }
  return 0;
}

int hostName(char* name, int namelen) {
  if (!requireStarted()) return kSocketError;
  if (!name || namelen <= 0) {
    setLastError(kWsaEfault);
    return kSocketError;
  }
  // Zeroed buffer plus one byte held back keeps the name terminated even when it fills the space.
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return failWithErrno();
  size_t length = std::strlen(buffer);
  // Name plus terminator must fit: with namelen 1, any non-empty name fails with WSAEFAULT.
  if (length + 1 > size_t(namelen)) {
    setLastError(kWsaEfault);
    return kSocketError;
  }
  std::memcpy(name, buffer, length + 1);
  return 0;
}

u_long inetAddr(const char* text) {
  ::in_addr addr{};
  // Null, empty or unparsable text gives INADDR_NONE; otherwise the network-order address
  // inet_aton stored.
  if (!text || !*text || ::inet_aton(text, &addr) == 0) return kInaddrNone;
  return addr.s_addr;
}

}  // namespace ws::detail
