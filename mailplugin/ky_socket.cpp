/*
 * Implements the TCP client. Connect starts Winsock, works out the host address and port, and
 * creates the socket; OpenConnection then subscribes the socket's notices and connects it.
 * SendLine, SendStream, ReadLine and ReadReply exchange data afterwards, and each blocks in wait
 * while notice turns the hidden window's notices into the shared flags. A cancel, the time counter
 * or an error notice ends any wait, and the caller then checks those flags in its own order.
 * Failures go through SocketError, InvalidServerError, TimeOutError or CancelError, which stop the
 * counter, call OnError and throw.
 */
#include "ky_socket.h"

#include <cmath>
#include <cstring>

#include "ky_exceptions.h"
#include "ky_ras.h"
#include "ky_winsock.h"
#include "mail_errors.h"
#include "mail_utils.h"
#include "server_address.h"
#include "string_table.h"

namespace smtp {

namespace {

constexpr int kReadEvents = 51;                // readable, writable, connected, closed
constexpr std::size_t kLineBufferSize = 1025;  // 1024 bytes and a terminator
constexpr int kHostBufferSize = 128;
constexpr int kStreamBlock = 2047;
constexpr int kWaitSliceMs = 20;
constexpr const char* kUnreadableText = "The message text cannot be read";

// Every socket shares the one process-wide binding, so loading or unloading through any socket
// affects all of them.
TkyWinsock& winsock() {
  return TkyWinsock::instance();
}

}  // namespace

// The window must exist before any lookup or WSAAsyncSelect, since each names window_ as the
// target of its notice; other messages go to the default procedure.
TkySocket::TkySocket() {
  window_ =
      msgwin::createWindow([this](msgwin::Hwnd hwnd, std::uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
        if (msg == kWmHostResolved || msg == kWmServiceResolved || msg == kWmSocketEvent)
          return notice(msg, l);
        return msgwin::defWindowProc(hwnd, msg, w, l);
      });
}

TkySocket::~TkySocket() {
  // The lookup buffers die with this object; a running lookup must not write into them.
  if (pendingRequest_ && winsock().IsLoaded()) cancelPendingRequest();
  msgwin::destroyWindow(window_);
  if (winsock().IsLoaded()) {
    if (Connected()) winsock().closesocket(socket_);
    // WSACleanup runs once per successful WSAStartup, so a socket that connected twice cleans up
    // twice.
    for (; startupCount_ > 0; --startupCount_) winsock().WSACleanup();
  }
  // The log reaches its file only here, when the object is destroyed.
  if (!logFileName_.empty()) {
    try {
      SaveListToFile(log_, logFileName_);
    } catch (...) {
      // A log that cannot be written must not break the destruction.
    }
  }
}

bool TkySocket::WinsockLoaded() const {
  return winsock().IsLoaded();
}

void TkySocket::setWinsockLoaded(bool loaded) {
  if (loaded) {
    winsock().Load();
  } else {
    winsock().Unload();
  }
}

void TkySocket::setTickInterval(int milliseconds) {
  timer_.setTickInterval(milliseconds);
  replyTimer_.setTickInterval(milliseconds);
}

// The error part is read for every notice, so a lookup that failed still sets its resolved flag
// and ends its wait, while a socket event that carries an error only sets errorFlag_.
msgwin::Lresult TkySocket::notice(std::uint32_t msg, msgwin::Lparam lParam) {
  errorCode_ = TkyWinsock::WSAGetAsyncError(lParam);
  errorFlag_ = errorCode_ != 0;
  if (msg == kWmHostResolved) {
    hostResolved_ = true;
  } else if (msg == kWmServiceResolved) {
    serviceResolved_ = true;
  } else if (errorCode_ == 0) {
    switch (TkyWinsock::WSAGetSelectEvent(lParam) & 0xFFFF) {
      case ws::kFdRead:
        readable_ = true;
        break;
      case ws::kFdWrite:
        writable_ = true;
        break;
      case ws::kFdConnect:
        connected_ = true;
        break;
      case ws::kFdClose:
        closed_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

// Each call restarts the counter, so every wait gets the full TimeOut; it returns with the flag
// still false when another condition ended it, and callers tell which from cancelled_,
// timer_.Expired and errorFlag_.
void TkySocket::wait(const bool& flag, bool endOnError, bool endOnClose) {
  timer_.Start();
  while (!flag && !cancelled_ && !timer_.Expired && !(endOnError && errorFlag_) && !(endOnClose && closed_))
    msgwin::waitMessage(kWaitSliceMs);
  timer_.Stop();
}

void TkySocket::ResetFlags() {
  cancelled_ = false;
  timer_.Expired = false;
  pendingRequest_ = 0;
  errorFlag_ = false;
  hostResolved_ = serviceResolved_ = connected_ = false;
  readable_ = writable_ = closed_ = false;
}

void TkySocket::Connect() {
  if (RAS) RAS->Connect();
  if (OnOpen) OnOpen(this);
  if (Server.empty()) SocketError(strings::kServerRequired);
  ws::WSADATA data;
  if (winsock().WSAStartup(TkyWinsock::kVersion, &data) != 0) SocketError(strings::kInvalidWinsockVersion);
  // Counted only after a successful start-up, so the destructor's cleanups match the start-ups.
  ++startupCount_;

  char name[512] = {};
  if (winsock().gethostname(name, sizeof name) == 0) {
    localHostName_ = name;
  } else {
    localHostName_ = ServerHost(Server);
  }
  // A port that cannot be used is refused before the host is looked up or anything is connected.
  const std::optional<std::string> portText = ServerPort(Server);
  if (portText && !PortNumber(*portText) && !IsServiceName(*portText)) InvalidServerError();
  resolveHost(ServerHost(Server));
  resolvePort(portText);

  // The socket is made last; OpenConnection relies on socket_, remoteAddress_ and port_ set here.
  socket_ = winsock().socket(ws::kAfInet, ws::kSockStream, 0);
  if (socket_ == ws::kInvalidSocket) CheckSocketError(winsock().WSAGetLastError());
}

void TkySocket::resolveHost(const std::string& host) {
  // A longer name would not fit the lookup's buffer; cutting it would look up another host.
  if (host.size() >= kHostBufferSize) SocketError(strings::kErrorResolvingHost);
  ws::u_long address = winsock().inet_addr(host.c_str());
  if (address != ws::kInaddrNone) {
    remoteAddress_ = address;
    unsigned char b[4];
    std::memcpy(b, &address, 4);
    remoteAddressText_ = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
                         "." + std::to_string(b[3]);
    return;
  }
  pendingRequest_ = winsock().WSAAsyncGetHostByName(window_, kWmHostResolved, host.c_str(),
                                                    hostBuffer_.data(), int(hostBuffer_.size()));
  // A zero handle means the lookup never started: the Winsock error is raised if there is one,
  // else the generic resolving error.
  if (pendingRequest_ == 0) {
    CheckSocketError(winsock().WSAGetLastError());
    SocketError(strings::kErrorResolvingHost);
  }
  wait(hostResolved_, true);
  // Cancelled only when no answer came, so the lookup cannot write into hostBuffer_ later.
  if (!hostResolved_) cancelPendingRequest();
  pendingRequest_ = 0;
  if (errorFlag_) SocketError(errorCode_);
  if (timer_.Expired) TimeOutError();
  if (cancelled_) CancelError();

  // The lookup wrote a hostent into hostBuffer_; only its first address is used, turned into text
  // and then back into the address.
  auto* entry = reinterpret_cast<ws::hostent*>(hostBuffer_.data());
  if (!entry->h_addr_list || !entry->h_addr_list[0]) SocketError(strings::kErrorResolvingHost);
  unsigned char b[4];
  std::memcpy(b, entry->h_addr_list[0], 4);
  remoteAddressText_ = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                       std::to_string(b[3]);
  remoteAddress_ = winsock().inet_addr(remoteAddressText_.c_str());
  if (remoteAddress_ == ws::kInaddrNone) SocketError(strings::kErrorResolvingHost);
}

void TkySocket::resolvePort(const std::optional<std::string>& portText) {
  if (portText) {
    // A port the user wrote: its number, or the port of the service it names; nothing else.
    if (const std::optional<std::uint16_t> number = PortNumber(*portText)) {
      port_ = *number;
    } else if (std::optional<std::uint16_t> named = lookUpService(*portText)) {
      port_ = *named;
    } else {
      InvalidServerError();
    }
    return;
  }
  // Without a port in Server, an empty serviceName_ is an error, not a reason to take DefaultPort.
  if (serviceName_.empty()) SocketError(strings::kServiceNameRequired);
  port_ = lookUpService(serviceName_).value_or(DefaultPort);
}

std::optional<std::uint16_t> TkySocket::lookUpService(const std::string& name) {
  if (cancelled_) CancelError();
  pendingRequest_ = winsock().WSAAsyncGetServByName(window_, kWmServiceResolved, name.c_str(), "tcp",
                                                    serviceBuffer_.data(), int(serviceBuffer_.size()));
  if (pendingRequest_ == 0) return std::nullopt;
  wait(serviceResolved_, true);
  if (!serviceResolved_) cancelPendingRequest();
  pendingRequest_ = 0;
  if (errorFlag_ || timer_.Expired) {
    // A failed lookup is no failure of the connection.
    errorFlag_ = timer_.Expired = false;
    return std::nullopt;
  }
  if (cancelled_) CancelError();
  auto* entry = reinterpret_cast<ws::servent*>(serviceBuffer_.data());
  std::uint16_t network = std::uint16_t(entry->s_port);
  // For example 0x1900 becomes 0x0019, that is port 25.
  return std::uint16_t((network >> 8) | (network << 8));  // network to host order
}

void TkySocket::OpenConnection() {
  if (cancelled_) CancelError();
  // The notices are subscribed before connect, which makes the socket non-blocking and delivers
  // the connect's outcome as a notice.
  if (winsock().WSAAsyncSelect(socket_, window_, kWmSocketEvent, kReadEvents) != 0) {
    CheckSocketError(winsock().WSAGetLastError());
  }
  timer_.Start();
  ws::sockaddr_in to{};
  to.sin_family = ws::kAfInet;
  to.sin_port = winsock().htons(port_);
  to.sin_addr.s_addr = remoteAddress_;
  if (winsock().connect(socket_, reinterpret_cast<const ws::sockaddr*>(&to), sizeof to) != 0) {
    int error = winsock().WSAGetLastError();
    // Would-block means the connect is under way; its result arrives as a notice.
    if (error != ws::kWsaEwouldblock) CheckSocketError(error);
  }
  wait(connected_, true);
  if (cancelled_) CancelError();
  if (timer_.Expired) TimeOutError();
  if (errorFlag_) SocketError(errorCode_);
}

// Returns the reply code of the line read, or -1 when the line does not start with three digits.
int TkySocket::ReadLine(std::string& line) {
  if (!Connected()) SocketError(strings::kNotConnected);
  // A peer that has gone answers nothing: its close ends the wait at once.
  wait(readable_, true, true);
  if (cancelled_) CancelError();
  if (timer_.Expired) TimeOutError();
  if (errorFlag_) SocketError(errorCode_);
  // The counter restarts for the byte loop, and readable_ is cleared so that the next call waits
  // for a new read notice.
  timer_.Start();
  readable_ = false;
  msgwin::processMessages();

  // One byte at a time, so that nothing after the line feed is taken from the socket. What a line
  // holds beyond the buffer is read and dropped: the line counts as cut, and the next reply read is
  // really the next one.
  std::string buffer;
  bool gotLineFeed = false;
  int last = -1;
  while (!gotLineFeed) {
    if (cancelled_ || timer_.Expired) break;
    // last starts at -1, so a close notice alone does not end the loop: bytes that came before the
    // close are still read until recv returns 0.
    if (closed_ && last == 0) break;
    // A reset arrives as a close notice with an error; only the notice still tells of it, since
    // the next receive just sees the end of the connection.
    if (errorFlag_) break;
    msgwin::processMessages();
    char byte;
    last = Connected() ? winsock().recv(socket_, &byte, 1, 0) : 0;
    if (last == ws::kSocketError) {
      int error = winsock().WSAGetLastError();
      if (error != ws::kWsaEwouldblock && !cancelled_) CheckSocketError(error);
      last = -1;
      msgwin::waitMessage(kWaitSliceMs);  // nothing yet: let the notices and the counter run
    } else if (last == 1) {
      gotLineFeed = byte == '\n';
      // At most 1024 bytes are kept; the line feed itself never is.
      if (!gotLineFeed && buffer.size() < kLineBufferSize - 1) buffer.push_back(byte);
    } else {
      msgwin::waitMessage(kWaitSliceMs);
    }
    msgwin::processMessages();
  }
  timer_.Stop();
  // An error notice that cut the line is raised; a line that arrived whole is kept despite it.
  if (errorFlag_ && !gotLineFeed) SocketError(errorCode_);

  int code = -1;
  line.clear();
  if (gotLineFeed) {
    while (!buffer.empty() && buffer.back() == '\r') buffer.pop_back();
    line = buffer;
    code = ReplyCode(line);
  }
  if (timer_.Expired) TimeOutError();
  if (cancelled_) CancelError();
  // A close before the line feed is raised as a disconnection, which also closes the socket in
  // SocketError.
  if (!gotLineFeed && closed_) SocketError(ws::kWsaEdiscon);
  addToLog(line);
  return code;
}

int TkySocket::ReadReply() {
  // A server that never ends a multi-line reply runs into the whole reply's time limit.
  replyTimer_.TimeOut = timer_.TimeOut;
  replyTimer_.Expired = false;
  replyTimer_.Start();
  int code = ReadLine(lastReply_);
  // A fourth character '-' marks a multi-line reply: "250-SIZE 100" loops until a line such as
  // "250 OK" with the same code and a space there; the first line's code is returned.
  if (code > 0 && lastReply_.find('-') == 3) {
    for (;;) {
      if (closed_ || !Connected()) break;
      if (replyTimer_.Expired) {
        replyTimer_.Stop();
        TimeOutError();
      }
      int next = ReadLine(lastReply_);
      if (next == code && lastReply_.find(' ') == 3) break;
    }
  }
  replyTimer_.Stop();
  return code;
}

// E.g. "354 Go ahead" gives 354; "35" or "3x4" gives -1.
int TkySocket::ReplyCode(const std::string& line) {
  if (line.size() < 3) return -1;
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    value = value * 10 + (line[i] - '0');
  }
  return value;
}

// Returns quietly when the counter expires or a cancel comes, so callers check both. With
// restartAfterProgress each accepted byte restarts the counter, so the limit applies to a stall,
// not to the whole transfer.
void TkySocket::sendBytes(const char* data, int length, bool restartAfterProgress) {
  int sent = 0;
  while (sent < length && !timer_.Expired && !cancelled_) {
    msgwin::processMessages();
    int n = winsock().send(socket_, data + sent, length - sent, 0);
    if (n == ws::kSocketError) {
      int error = winsock().WSAGetLastError();
      if (error != ws::kWsaEwouldblock && !cancelled_) CheckSocketError(error);
      msgwin::waitMessage(kWaitSliceMs);
    } else {
      sent += n;
      if (restartAfterProgress && n > 0) timer_.Start();
    }
    msgwin::processMessages();
  }
}

// The line is logged without the CR LF, and only once it has been sent.
void TkySocket::SendLine(const std::string& text) {
  if (!Connected()) SocketError(strings::kNotConnected);
  std::string data = text + "\r\n";
  timer_.Start();
  sendBytes(data.data(), int(data.size()), false);
  timer_.Stop();
  if (timer_.Expired) TimeOutError();
  if (cancelled_) CancelError();
  addToLog(text);
}

void TkySocket::SendStream(std::istream& stream) {
  // A stream that failed before does not hold what it should: none of it goes out as the text.
  if (!stream) throw EInOutError(kUnreadableText);
  // The size comes from seeking to the end and is used only for the percentage.
  stream.seekg(0, std::ios::end);
  std::streamoff size = stream.tellg();
  stream.seekg(0);
  addToLog("Suppressing the message body");
  timer_.Start();
  std::streamoff position = 0;
  for (;;) {
    char block[kStreamBlock + 1] = {};
    stream.read(block, kStreamBlock);
    std::streamsize got = stream.gcount();
    if (stream.bad()) throw EInOutError(kUnreadableText);
    stream.clear();  // the short read of the last block
    if (!Connected()) SocketError(strings::kNotConnected);
    sendBytes(block, int(got), true);
    position += got;
    // E.g. a 5000-byte stream reports 41, 82 and 100 after blocks of 2047, 2047 and 906 bytes; an
    // empty stream reports 100.
    int perc = size > 0 ? int(std::lround(double(position) * 100.0 / double(size))) : 100;
    if (OnProgress) OnProgress(this, perc, int(position));
    // A short block ends the text; a size that is a whole number of blocks costs one more round
    // that sends nothing and reports 100 again.
    if (got < kStreamBlock || timer_.Expired || cancelled_) break;
  }
  timer_.Stop();
  if (timer_.Expired) TimeOutError();
  if (cancelled_) CancelError();
  if (OnProgress) OnProgress(this, 0, 0);
}

// The socket is closed only once, since socket_ then turns invalid and Connected false, but the
// dial-up hang-up is called on every Disconnect.
void TkySocket::Disconnect() {
  if (Connected()) {
    if (OnClosing) OnClosing(this);
    winsock().closesocket(socket_);
    socket_ = ws::kInvalidSocket;
    if (OnClosed) OnClosed(this);
  }
  if (RAS) RAS->HangUp();
}

// Setting cancelled_ ends any running wait; the pending lookup is then cancelled and the socket
// closed.
void TkySocket::Cancel() {
  cancelled_ = true;
  if (OnCancel) OnCancel(this);
  cancelPendingRequest();
  Disconnect();
}

void TkySocket::cancelPendingRequest() {
  if (pendingRequest_ && winsock().IsLoaded()) winsock().WSACancelAsyncRequest(pendingRequest_);
  pendingRequest_ = 0;
}

void TkySocket::raiseError(std::string& text) {
  if (OnError) OnError(this, text);
}

void TkySocket::CheckSocketError(int code) {
  if (code != 0) SocketError(code);
}

// Without a text for the code, e.g. code 42, the text is "Error #42".
void TkySocket::SocketError(int code) {
  timer_.Stop();
  std::string text = FindStr(code).value_or("Error #" + std::to_string(code));
  raiseError(text);
  // The connection is gone either way: a reset, or the peer's close.
  if (code == ws::kWsaEconnreset || code == ws::kWsaEdiscon) Disconnect();
  throw ESocketError(text);
}

void TkySocket::InvalidServerError() {
  timer_.Stop();
  std::string text = kInvalidServerText;
  raiseError(text);
  throw ESocketError(text);
}

void TkySocket::TimeOutError() {
  timer_.Stop();
  std::string text = LoadStr(strings::kTimedOut);
  raiseError(text);
  // Unlike a cancel, an expiry also stops the pending lookup and any blocking call and closes the
  // connection before throwing.
  cancelPendingRequest();
  if (winsock().IsLoaded() && winsock().WSAIsBlocking()) winsock().WSACancelBlockingCall();
  Disconnect();
  throw ETimedOutError(text);
}

void TkySocket::CancelError() {
  timer_.Stop();
  std::string text = LoadStr(strings::kCanceled);
  raiseError(text);
  throw ECanceledError(text);
}

// Lines go to the log only while a file name is set.
void TkySocket::addToLog(const std::string& line) {
  if (!logFileName_.empty()) log_.push_back(line);
}

}  // namespace smtp
