// The exported Winsock entry points, by their Winsock names.
//
// This file includes no POSIX socket header: the names below are the library's own. Inside the
// library the POSIX functions of the same names still reach the C library, because this library is
// always opened with dlopen (never linked) and so comes after the C library in the lookup order.
#include <cstring>

#include <winsock/winsock_api.h>

#include "lookups.h"
#include "socket_calls.h"
#include "wsa_state.h"

#define WS_EXPORT extern "C" __attribute__((visibility("default")))

WS_EXPORT int closesocket(ws::SOCKET s) {
  return ws::detail::closeSocket(s);
}

WS_EXPORT int connect(ws::SOCKET s, const ws::sockaddr* name, int namelen) {
  return ws::detail::connectSocket(s, name, namelen);
}

WS_EXPORT ws::u_short htons(ws::u_short hostshort) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(hostshort >> 8),
                                  static_cast<unsigned char>(hostshort)};
  ws::u_short network;
  std::memcpy(&network, bytes, 2);
  return network;
}

WS_EXPORT ws::u_long inet_addr(const char* cp) {
  return ws::detail::inetAddr(cp);
}

WS_EXPORT int recv(ws::SOCKET s, char* buf, int len, int flags) {
  return ws::detail::recvBytes(s, buf, len, flags);
}

WS_EXPORT int send(ws::SOCKET s, const char* buf, int len, int flags) {
  return ws::detail::sendBytes(s, buf, len, flags);
}

WS_EXPORT ws::SOCKET socket(int af, int type, int protocol) {
  return ws::detail::openSocket(af, type, protocol);
}

WS_EXPORT ws::hostent* gethostbyname(const char* name) {
  if (!ws::detail::started()) {
    ws::detail::setLastError(ws::kWsaNotinitialised);
    return nullptr;
  }
  return ws::detail::hostByName(name);
}

WS_EXPORT int gethostname(char* name, int namelen) {
  return ws::detail::hostName(name, namelen);
}

WS_EXPORT ws::servent* getservbyname(const char* name, const char* proto) {
  if (!ws::detail::started()) {
    ws::detail::setLastError(ws::kWsaNotinitialised);
    return nullptr;
  }
  return ws::detail::servByName(name, proto);
}

WS_EXPORT int WSAStartup(std::uint16_t versionRequested, ws::WSADATA* data) {
  if (data) {
    std::memset(data, 0, sizeof *data);
    data->wVersion = 0x0101;
    data->wHighVersion = 0x0101;
    std::strcpy(data->szDescription, "WinSock 1.1 over POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 1024;
    data->iMaxUdpDg = 65467;
  }
  return ws::detail::startup(versionRequested);
}

WS_EXPORT int WSACleanup() {
  int rc = ws::detail::cleanup();
  if (rc == 0) return 0;
  ws::detail::setLastError(rc);
  return ws::kSocketError;
}

WS_EXPORT int WSAGetLastError() {
  return ws::detail::lastError();
}

// No blocking hooks exist here: nothing ever blocks inside a "blocking call" to cancel.
WS_EXPORT int WSAIsBlocking() {
  return 0;
}

WS_EXPORT int WSACancelBlockingCall() {
  ws::detail::setLastError(ws::kWsaEinval);
  return ws::kSocketError;
}

WS_EXPORT ws::HANDLE WSAAsyncGetServByName(ws::HWND hWnd, ws::u_int wMsg, const char* name, const char* proto,
                                           char* buf, int buflen) {
  if (!ws::detail::started()) {
    ws::detail::setLastError(ws::kWsaNotinitialised);
    return 0;
  }
  return ws::detail::asyncServByName(hWnd, wMsg, name, proto, buf, buflen);
}

WS_EXPORT ws::HANDLE WSAAsyncGetHostByName(ws::HWND hWnd, ws::u_int wMsg, const char* name, char* buf,
                                           int buflen) {
  if (!ws::detail::started()) {
    ws::detail::setLastError(ws::kWsaNotinitialised);
    return 0;
  }
  return ws::detail::asyncHostByName(hWnd, wMsg, name, buf, buflen);
}

WS_EXPORT int WSACancelAsyncRequest(ws::HANDLE asyncTaskHandle) {
  int rc = ws::detail::cancelAsync(asyncTaskHandle);
  if (rc == 0) return 0;
  ws::detail::setLastError(rc);
  return ws::kSocketError;
}

WS_EXPORT int WSAAsyncSelect(ws::SOCKET s, ws::HWND hWnd, ws::u_int wMsg, long lEvent) {
  return ws::detail::asyncSelect(s, hWnd, wMsg, lEvent);
}
