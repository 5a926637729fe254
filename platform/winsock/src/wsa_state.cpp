/*
 * Holds the process state: a mutex-guarded count of WSAStartup calls not yet matched by
 * WSACleanup, and each thread's last error. Callers check started() before acting and record
 * failures with setLastError, usually through fromErrno or fromGaiError.
 */
#include "wsa_state.h"

#include <cerrno>
#include <mutex>

#include <netdb.h>

#include <winsock/winsock_api.h>

namespace ws::detail {
namespace {

// Thread-local, so a failure on one thread never changes what WSAGetLastError shows on another.
thread_local int tLastError = 0;
std::mutex gStartMutex;
// Changed only under gStartMutex; started() holds while it is above zero.
int gStartCount = 0;

}  // namespace

void setLastError(int code) {
  tLastError = code;
}
int lastError() {
  return tLastError;
}

int fromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case EINTR:
      return kWsaEintr;
    case EBADF:
      // A closed or foreign number is reported as not a socket.
      return kWsaEnotsock;
    case EACCES:
    case EPERM:
      return kWsaEacces;
    case EFAULT:
      return kWsaEfault;
    case EINVAL:
      return kWsaEinval;
    case EMFILE:
    case ENFILE:
      return kWsaEmfile;
    case EAGAIN:
    case EINPROGRESS:
      return kWsaEwouldblock;
    case EALREADY:
      return kWsaEalready;
    case ENOTSOCK:
      return kWsaEnotsock;
    case EDESTADDRREQ:
      return kWsaEdestaddrreq;
    case EMSGSIZE:
      return kWsaEmsgsize;
    case EPROTONOSUPPORT:
      return kWsaEprotonosupport;
    case EAFNOSUPPORT:
      return kWsaEafnosupport;
    case EADDRINUSE:
      return kWsaEaddrinuse;
    case EADDRNOTAVAIL:
      return kWsaEaddrnotavail;
    case ENETDOWN:
      return kWsaEnetdown;
    case ENETUNREACH:
      return kWsaEnetunreach;
    case ENETRESET:
      return kWsaEnetreset;
    case ECONNABORTED:
      return kWsaEconnaborted;
    case ECONNRESET:
    // Writing to a peer that has gone is reported as a reset connection.
    case EPIPE:
      return kWsaEconnreset;
    case ENOBUFS:
    case ENOMEM:
      return kWsaEnobufs;
    case EISCONN:
      return kWsaEisconn;
    case ENOTCONN:
      return kWsaEnotconn;
    case ESHUTDOWN:
      return kWsaEshutdown;
    case ETIMEDOUT:
      return kWsaEtimedout;
    case ECONNREFUSED:
      return kWsaEconnrefused;
    case EHOSTDOWN:
      return kWsaEhostdown;
    case EHOSTUNREACH:
      return kWsaEhostunreach;
    // Any errno not listed becomes WSAEINVAL.
    default:
      return kWsaEinval;
  }
}

int fromGaiError(int err) {
  switch (err) {
    case 0:
      return 0;
    case EAI_NONAME:
      return kWsaHostNotFound;
#ifdef EAI_NODATA
    case EAI_NODATA:
      return kWsaNoData;
#endif
    case EAI_AGAIN:
      return kWsaTryAgain;
    case EAI_MEMORY:
      return kWsaEnobufs;
    default:
      return kWsaNoRecovery;
  }
}

bool started() {
  std::lock_guard lock(gStartMutex);
  return gStartCount > 0;
}

int startup(unsigned short versionRequested) {
  // Version 1.1 is all this library speaks; a caller asking for 1.0 cannot be served.
  int major = versionRequested & 0xFF;
  int minor = (versionRequested >> 8) & 0xFF;
  // Low byte is major, high byte minor: 0x0101 is 1.1, 0x0001 is 1.0 and refused, 0x0202 is 2.2
  // and accepted.
  if (major < 1 || (major == 1 && minor < 1)) return kWsaVernotsupported;
  std::lock_guard lock(gStartMutex);
  // A refused version returns before counting; each accepted call needs its own cleanup.
  ++gStartCount;
  return 0;
}

int cleanup() {
  std::lock_guard lock(gStartMutex);
  // An unmatched cleanup fails and leaves the count at zero.
  if (gStartCount == 0) return kWsaNotinitialised;
  --gStartCount;
  return 0;
}

}  // namespace ws::detail
