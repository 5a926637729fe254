// The Winsock 1.1 surface of our "wsock32" library: the types, constants and function shapes that a
// caller binds by name with dlsym. The library itself runs over POSIX sockets; asynchronous lookups
// and socket events come back as window messages posted through msgwin.
//
// Types live in namespace ws because their Winsock names (sockaddr_in, hostent, servent) would
// clash with the POSIX ones inside the library.
#pragma once

#include <cstdint>

namespace ws {

using u_short = std::uint16_t;
using u_int = unsigned int;
using u_long = std::uint32_t;  // 32 bits, as on the original platform
using SOCKET = std::uintptr_t;
using HANDLE = std::uintptr_t;  // async request handle, 0 when a request could not start
// msgwin's handle and message parameter types (kept free of its header, so the library's export
// file sees no system declarations of the Winsock names).
using HWND = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr SOCKET kInvalidSocket = ~SOCKET(0);
inline constexpr int kSocketError = -1;
inline constexpr u_long kInaddrNone = 0xFFFFFFFFu;

inline constexpr int kAfInet = 2;
inline constexpr int kSockStream = 1;
inline constexpr int kIpprotoTcp = 6;

inline constexpr int kWsaDescriptionLen = 256;
inline constexpr int kWsaSysStatusLen = 128;
// Space an asynchronous lookup needs at most; smaller buffers get WSAENOBUFS.
inline constexpr int kMaxGetHostStruct = 1024;

// Socket events of WSAAsyncSelect.
inline constexpr long kFdRead = 0x01;
inline constexpr long kFdWrite = 0x02;
inline constexpr long kFdOob = 0x04;
inline constexpr long kFdAccept = 0x08;
inline constexpr long kFdConnect = 0x10;
inline constexpr long kFdClose = 0x20;

// Error codes (WSAGetLastError and the high word of a notice's lParam).
inline constexpr int kWsaEintr = 10004;
inline constexpr int kWsaEbadf = 10009;
inline constexpr int kWsaEacces = 10013;
inline constexpr int kWsaEfault = 10014;
inline constexpr int kWsaEinval = 10022;
inline constexpr int kWsaEmfile = 10024;
inline constexpr int kWsaEwouldblock = 10035;
inline constexpr int kWsaEinprogress = 10036;
inline constexpr int kWsaEalready = 10037;
inline constexpr int kWsaEnotsock = 10038;
inline constexpr int kWsaEdestaddrreq = 10039;
inline constexpr int kWsaEmsgsize = 10040;
inline constexpr int kWsaEprotonosupport = 10043;
inline constexpr int kWsaEafnosupport = 10047;
inline constexpr int kWsaEaddrinuse = 10048;
inline constexpr int kWsaEaddrnotavail = 10049;
inline constexpr int kWsaEnetdown = 10050;
inline constexpr int kWsaEnetunreach = 10051;
inline constexpr int kWsaEnetreset = 10052;
inline constexpr int kWsaEconnaborted = 10053;
inline constexpr int kWsaEconnreset = 10054;
inline constexpr int kWsaEnobufs = 10055;
inline constexpr int kWsaEisconn = 10056;
inline constexpr int kWsaEnotconn = 10057;
inline constexpr int kWsaEshutdown = 10058;
inline constexpr int kWsaEtimedout = 10060;
inline constexpr int kWsaEconnrefused = 10061;
inline constexpr int kWsaEhostdown = 10064;
inline constexpr int kWsaEhostunreach = 10065;
inline constexpr int kWsaSysnotready = 10091;
inline constexpr int kWsaVernotsupported = 10092;
inline constexpr int kWsaNotinitialised = 10093;
inline constexpr int kWsaEdiscon = 10094;  // the peer closed the connection gracefully
inline constexpr int kWsaHostNotFound = 11001;
inline constexpr int kWsaTryAgain = 11002;
inline constexpr int kWsaNoRecovery = 11003;
inline constexpr int kWsaNoData = 11004;

struct in_addr {
  u_long s_addr;  // network order
};

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  std::int16_t sin_family;
  u_short sin_port;  // network order
  in_addr sin_addr;
  char sin_zero[8];
};

struct hostent {
  char* h_name;
  char** h_aliases;
  std::int16_t h_addrtype;
  std::int16_t h_length;
  char** h_addr_list;  // null-terminated list of h_length-byte addresses in network order
};

struct servent {
  char* s_name;
  char** s_aliases;
  std::int16_t s_port;  // network order
  char* s_proto;
};

struct WSADATA {
  std::uint16_t wVersion;
  std::uint16_t wHighVersion;
  char szDescription[kWsaDescriptionLen + 1];
  char szSystemStatus[kWsaSysStatusLen + 1];
  std::uint16_t iMaxSockets;
  std::uint16_t iMaxUdpDg;
  char* lpVendorInfo;
};

// The parts of a notice's lParam (WSAGETASYNCERROR, WSAGETSELECTEVENT and friends).
inline constexpr std::uint16_t asyncError(LPARAM lParam) {
  return std::uint16_t((lParam >> 16) & 0xFFFF);
}
inline constexpr std::uint16_t asyncBufLen(LPARAM lParam) {
  return std::uint16_t(lParam & 0xFFFF);
}
inline constexpr std::uint16_t selectEvent(LPARAM lParam) {
  return std::uint16_t(lParam & 0xFFFF);
}
inline constexpr LPARAM makeNoticeParam(int low, int error) {
  return LPARAM((std::uint32_t(error & 0xFFFF) << 16) | std::uint32_t(low & 0xFFFF));
}

// Shapes of the exported functions, for binding by name.
using CloseSocketProc = int (*)(SOCKET s);
using ConnectProc = int (*)(SOCKET s, const sockaddr* name, int namelen);
using HtonsProc = u_short (*)(u_short hostshort);
using InetAddrProc = u_long (*)(const char* cp);
using RecvProc = int (*)(SOCKET s, char* buf, int len, int flags);
using SendProc = int (*)(SOCKET s, const char* buf, int len, int flags);
using SocketProc = SOCKET (*)(int af, int type, int protocol);
using GetHostByNameProc = hostent* (*)(const char* name);
using GetHostNameProc = int (*)(char* name, int namelen);
using GetServByNameProc = servent* (*)(const char* name, const char* proto);
using WSAStartupProc = int (*)(std::uint16_t versionRequested, WSADATA* data);
using WSACleanupProc = int (*)();
using WSAGetLastErrorProc = int (*)();
using WSAIsBlockingProc = int (*)();
using WSACancelBlockingCallProc = int (*)();
using WSAAsyncGetServByNameProc = HANDLE (*)(HWND hWnd, u_int wMsg, const char* name, const char* proto,
                                             char* buf, int buflen);
using WSAAsyncGetHostByNameProc = HANDLE (*)(HWND hWnd, u_int wMsg, const char* name, char* buf, int buflen);
using WSACancelAsyncRequestProc = int (*)(HANDLE asyncTaskHandle);
using WSAAsyncSelectProc = int (*)(SOCKET s, HWND hWnd, u_int wMsg, long lEvent);

}  // namespace ws
