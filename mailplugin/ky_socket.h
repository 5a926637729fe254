// TkySocket: the plug-in's TCP client over the run-time Winsock binding. It resolves the server's
// name and port, connects, sends lines and streams and reads (multi-line) replies. Winsock answers
// arrive as notices at a hidden message window; every wait pumps the calling thread's messages
// until its flag is set, the caller cancels, or the time counter runs out. Every failure raises
// OnError and then one of the transport exceptions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <istream>

#include <msgwin/msgwin.h>
#include <winsock/winsock_api.h>

#include "time_counter.h"

namespace smtp {

class TkyRas;

// Notices of the hidden window (WM_USER + 148 to 150).
inline constexpr std::uint32_t kWmHostResolved = msgwin::kWmUser + 148;
inline constexpr std::uint32_t kWmServiceResolved = msgwin::kWmUser + 149;
inline constexpr std::uint32_t kWmSocketEvent = msgwin::kWmUser + 150;

using TNotifyEvent = std::function<void(void* sender)>;
using TvxErrorEvent = std::function<void(void* sender, std::string& msg)>;
using TvxProgressEvent = std::function<void(void* sender, int perc, int transferred)>;

class TkySocket {
 public:
  TkySocket();
  virtual ~TkySocket();
  TkySocket(const TkySocket&) = delete;
  TkySocket& operator=(const TkySocket&) = delete;

  // Connection settings (published by the mail base).
  std::string Server;  // host name or dotted address, optionally ":" and a port
  std::uint16_t DefaultPort = 0;
  int TimeOut() const { return timer_.TimeOut; }
  void setTimeOut(int seconds) { timer_.TimeOut = seconds; }
  TkyRas* RAS = nullptr;

  bool WinsockLoaded() const;
  void setWinsockLoaded(bool loaded);

  TNotifyEvent OnOpen, OnClosing, OnClosed, OnCancel;
  TvxErrorEvent OnError;
  TvxProgressEvent OnProgress;

  virtual void Connect();
  void OpenConnection();
  void SendLine(const std::string& text);
  void SendStream(std::istream& stream);
  int ReadLine(std::string& line);
  int ReadReply();
  static int ReplyCode(const std::string& line);
  void Disconnect();
  void Cancel();
  bool Connected() const { return socket_ != ws::kInvalidSocket; }
  void ResetFlags();

  const std::string& LastReply() const { return lastReply_; }
  const std::string& LocalHostName() const { return localHostName_; }
  const std::string& RemoteAddressText() const { return remoteAddressText_; }
  std::uint16_t Port() const { return port_; }

  // Tests shorten the time counter's second.
  void setTickInterval(int milliseconds);

 protected:
  std::string serviceName_;
  std::vector<std::string> log_;
  std::string logFileName_;

  [[noreturn]] void SocketError(int code);
  void CheckSocketError(int code);  // raises only for a non-zero code
  [[noreturn]] void TimeOutError();
  [[noreturn]] void CancelError();
  void addToLog(const std::string& line);

 private:
  msgwin::Lresult notice(std::uint32_t msg, msgwin::Lparam lParam);
  // Pumps until `flag`, a cancel or the time limit; also until an error notice when `endOnError`,
  // and until the close notice when `endOnClose`.
  void wait(const bool& flag, bool endOnError, bool endOnClose = false);
  void resolveHost(const std::string& host);
  // The port `Server` names, else the port of the service name, else DefaultPort.
  void resolvePort(const std::optional<std::string>& portText);
  // The port of a service name for TCP; nothing when the lookup fails or runs out of time.
  std::optional<std::uint16_t> lookUpService(const std::string& name);
  [[noreturn]] void InvalidServerError();
  void sendBytes(const char* data, int length, bool restartAfterProgress);
  void cancelPendingRequest();
  void raiseError(std::string& text);

  ws::SOCKET socket_ = ws::kInvalidSocket;
  msgwin::Hwnd window_ = 0;
  TTimeCounter timer_;
  TTimeCounter replyTimer_;  // bounds a whole multi-line reply
  bool hostResolved_ = false, serviceResolved_ = false, connected_ = false;
  bool readable_ = false, writable_ = false, closed_ = false;
  bool errorFlag_ = false;
  int errorCode_ = 0;
  bool cancelled_ = false;
  ws::HANDLE pendingRequest_ = 0;
  int startupCount_ = 0;
  ws::u_long remoteAddress_ = 0;
  std::string remoteAddressText_;
  std::uint16_t port_ = 0;
  std::string localHostName_;
  std::string lastReply_;
  std::vector<char> hostBuffer_ = std::vector<char>(ws::kMaxGetHostStruct);
  std::vector<char> serviceBuffer_ = std::vector<char>(ws::kMaxGetHostStruct);
};

}  // namespace smtp
