/*
 * Implements the process-wide Winsock binding. Load opens the library beside the plug-in once, and
 * each wrapper looks its function up again through bind and GetProc on every call, then forwards
 * its arguments unchanged. A call made while nothing is loaded, or for a function the library
 * lacks, throws EWinsockDLLError with a text from the string table instead of returning a Winsock
 * error.
 */
#include "ky_winsock.h"

#include <dlfcn.h>

#include <filesystem>

#include "core/library_loader.h"
#include "ky_exceptions.h"
#include "string_table.h"

namespace smtp {
namespace {

// Found as this library loads, before its host can change folder.
const std::filesystem::path kOwnFolder = core::folderOfCode(core::codeAddress(&TkyWinsock::instance));

}  // namespace

TkyWinsock::~TkyWinsock() {
  Unload();
}

// Created on first use and destroyed at process exit, when its destructor unloads the library.
TkyWinsock& TkyWinsock::instance() {
  static TkyWinsock binding;
  return binding;
}

void TkyWinsock::Load() {
  // Loading twice keeps the first handle, so Load and Unload do not nest: one Unload frees it.
  if (handle_) return;
  handle_ = core::loadLibraryBeside(kOwnFolder, libraryName_);
  if (!handle_) throw EWinsockDLLError(LoadStr(strings::kWinsockNotFound));
}

void TkyWinsock::Unload() {
  if (!handle_) return;
  core::freeLibrary(handle_);
  handle_ = nullptr;
}

// An already loaded binding counts as available without a new load; otherwise a trial load is
// undone at once, and only the not-found error gives false.
bool TkyWinsock::Available() {
  if (IsLoaded()) return true;
  try {
    Load();
    Unload();
    return true;
  } catch (const EWinsockDLLError&) {
    return false;
  }
}

void* TkyWinsock::GetProc(const std::string& name) const {
  if (!handle_) throw EWinsockDLLError(LoadStr(strings::kWinsockNotLoaded));
  void* proc = dlsym(handle_, name.c_str());
  if (!proc) {
    std::string format = LoadStr(strings::kFunctionNotFound);
    std::string text;
    auto at = format.find("%s");
    // The name replaces the first "%s" of the text: a text "missing %s" with "send" gives "missing
    // send"; a text without it is used as it is.
    text = at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
    throw EWinsockDLLError(text);
  }
  return proc;
}

int TkyWinsock::closesocket(ws::SOCKET s) {
  // Each wrapper pays a dlsym lookup per call, so a library swapped by Unload and Load is picked
  // up at the next call.
  return bind<ws::CloseSocketProc>("closesocket")(s);
}

int TkyWinsock::connect(ws::SOCKET s, const ws::sockaddr* name, int namelen) {
  return bind<ws::ConnectProc>("connect")(s, name, namelen);
}

ws::u_short TkyWinsock::htons(ws::u_short hostshort) {
  return bind<ws::HtonsProc>("htons")(hostshort);
}

// Looked up directly rather than through GetProc, with the same texts for its two failures.
ws::u_long TkyWinsock::inet_addr(const char* cp) {
  if (!handle_) throw EWinsockDLLError(LoadStr(strings::kWinsockNotLoaded));
  auto proc = reinterpret_cast<ws::InetAddrProc>(dlsym(handle_, "inet_addr"));
  // bind looks the name up once more; as that fails again, GetProc raises the function-not-found
  // error with the name in it.
  if (!proc) return bind<ws::InetAddrProc>("inet_addr")(cp);
  return proc(cp);
}

int TkyWinsock::recv(ws::SOCKET s, char* buf, int len, int flags) {
  return bind<ws::RecvProc>("recv")(s, buf, len, flags);
}

int TkyWinsock::send(ws::SOCKET s, const char* buf, int len, int flags) {
  return bind<ws::SendProc>("send")(s, buf, len, flags);
}

ws::SOCKET TkyWinsock::socket(int af, int type, int protocol) {
  return bind<ws::SocketProc>("socket")(af, type, protocol);
}

ws::hostent* TkyWinsock::gethostbyname(const char* name) {
  return bind<ws::GetHostByNameProc>("gethostbyname")(name);
}

int TkyWinsock::gethostname(char* name, int namelen) {
  return bind<ws::GetHostNameProc>("gethostname")(name, namelen);
}

ws::servent* TkyWinsock::getservbyname(const char* name, const char* proto) {
  return bind<ws::GetServByNameProc>("getservbyname")(name, proto);
}

int TkyWinsock::WSAStartup(std::uint16_t version, ws::WSADATA* data) {
  return bind<ws::WSAStartupProc>("WSAStartup")(version, data);
}

int TkyWinsock::WSACleanup() {
  return bind<ws::WSACleanupProc>("WSACleanup")();
}

int TkyWinsock::WSAGetLastError() {
  return bind<ws::WSAGetLastErrorProc>("WSAGetLastError")();
}

bool TkyWinsock::WSAIsBlocking() {
  // Any non-zero answer counts as blocking.
  return bind<ws::WSAIsBlockingProc>("WSAIsBlocking")() != 0;
}

int TkyWinsock::WSACancelBlockingCall() {
  return bind<ws::WSACancelBlockingCallProc>("WSACancelBlockingCall")();
}

ws::HANDLE TkyWinsock::WSAAsyncGetServByName(ws::HWND hWnd, ws::u_int wMsg, const char* name,
                                             const char* proto, char* buf, int buflen) {
  return bind<ws::WSAAsyncGetServByNameProc>("WSAAsyncGetServByName")(hWnd, wMsg, name, proto, buf, buflen);
}

ws::HANDLE TkyWinsock::WSAAsyncGetHostByName(ws::HWND hWnd, ws::u_int wMsg, const char* name, char* buf,
                                             int buflen) {
  return bind<ws::WSAAsyncGetHostByNameProc>("WSAAsyncGetHostByName")(hWnd, wMsg, name, buf, buflen);
}

int TkyWinsock::WSACancelAsyncRequest(ws::HANDLE handle) {
  return bind<ws::WSACancelAsyncRequestProc>("WSACancelAsyncRequest")(handle);
}

int TkyWinsock::WSAAsyncSelect(ws::SOCKET s, ws::HWND hWnd, ws::u_int wMsg, long lEvent) {
  return bind<ws::WSAAsyncSelectProc>("WSAAsyncSelect")(s, hWnd, wMsg, lEvent);
}

}  // namespace smtp
