// The socket functions over POSIX descriptors: a SOCKET is the descriptor number.
#pragma once

#include <winsock/winsock_api.h>

namespace ws::detail {

SOCKET openSocket(int af, int type, int protocol);
int closeSocket(SOCKET s);
int connectSocket(SOCKET s, const sockaddr* name, int namelen);
int sendBytes(SOCKET s, const char* buf, int len, int flags);
int recvBytes(SOCKET s, char* buf, int len, int flags);
int asyncSelect(SOCKET s, HWND window, u_int message, long events);
int hostName(char* name, int namelen);
u_long inetAddr(const char* text);

}  // namespace ws::detail
