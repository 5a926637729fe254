// The run-time binding of the "wsock32" library: loaded on demand from the plug-in's folder, every
// function looked up by name on each call, so the plug-in loads even where the library is missing.
#pragma once

#include <cstdint>
#include <string>

#include <winsock/winsock_api.h>

namespace smtp {

class TkyWinsock {
 public:
  // The library file this binding loads; tests point it elsewhere to play a missing library.
  static constexpr const char* kDefaultLibrary = "libwsock32.so";
  // The Winsock version every start-up asks for: 1.1.
  static constexpr std::uint16_t kVersion = 0x0101;

  TkyWinsock() = default;
  ~TkyWinsock();
  TkyWinsock(const TkyWinsock&) = delete;
  TkyWinsock& operator=(const TkyWinsock&) = delete;

  // The one binding of the process; every socket uses it.
  static TkyWinsock& instance();

  bool IsLoaded() const { return handle_ != nullptr; }
  void Load();  // EWinsockDLLError "Winsock not found" on failure
  void Unload();
  bool Available();  // loadable at all; leaves the binding as it found it
  void* GetProc(const std::string& name) const;

  void setLibraryName(std::string fileName) { libraryName_ = std::move(fileName); }

  int closesocket(ws::SOCKET s);
  int connect(ws::SOCKET s, const ws::sockaddr* name, int namelen);
  ws::u_short htons(ws::u_short hostshort);
  ws::u_long inet_addr(const char* cp);
  int recv(ws::SOCKET s, char* buf, int len, int flags);
  int send(ws::SOCKET s, const char* buf, int len, int flags);
  ws::SOCKET socket(int af, int type, int protocol);
  ws::hostent* gethostbyname(const char* name);
  int gethostname(char* name, int namelen);
  ws::servent* getservbyname(const char* name, const char* proto);
  int WSAStartup(std::uint16_t version, ws::WSADATA* data);
  int WSACleanup();
  int WSAGetLastError();
  bool WSAIsBlocking();
  int WSACancelBlockingCall();
  ws::HANDLE WSAAsyncGetServByName(ws::HWND hWnd, ws::u_int wMsg, const char* name, const char* proto,
                                   char* buf, int buflen);
  ws::HANDLE WSAAsyncGetHostByName(ws::HWND hWnd, ws::u_int wMsg, const char* name, char* buf, int buflen);
  int WSACancelAsyncRequest(ws::HANDLE handle);
  int WSAAsyncSelect(ws::SOCKET s, ws::HWND hWnd, ws::u_int wMsg, long lEvent);

  // The two parts of a notice's lParam; they call nothing.
  static int WSAGetAsyncError(ws::LPARAM lParam) { return ws::asyncError(lParam); }
  static ws::LPARAM WSAGetSelectEvent(ws::LPARAM lParam) { return lParam; }

 private:
  template <typename Proc>
  Proc bind(const char* name) const {
    return reinterpret_cast<Proc>(GetProc(name));
  }

  void* handle_ = nullptr;
  std::string libraryName_ = kDefaultLibrary;
};

}  // namespace smtp
