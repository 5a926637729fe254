// The "wsock32" library as a caller sees it: opened with dlopen, bound by name, driven against
// real loopback peers, with its notices arriving at a message window.
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <without_thread_room.h>

#include <msgwin/msgwin.h>
#include <winsock/winsock_api.h>

namespace {

// The window keeps only messages from kHostMsg through kSockMsg, so these three must stay
// consecutive in that order.
constexpr ws::u_int kHostMsg = 1172;
constexpr ws::u_int kServMsg = 1173;
constexpr ws::u_int kSockMsg = 1174;

// One message as the window received it; notices_ keeps them in arrival order.
struct Notice {
  ws::u_int msg;
  msgwin::Wparam wParam;
  msgwin::Lparam lParam;
};

class Wsock32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is reached only through dlsym; opened RTLD_LOCAL, its exports named socket, send
    // or recv do not replace the C library calls the test makes for the peer side.
    lib_ = dlopen("./libwsock32.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    window_ = msgwin::createWindow([this](msgwin::Hwnd, uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
      if (msg >= kHostMsg && msg <= kSockMsg) notices_.push_back({msg, w, l});
      return msgwin::Lresult(0);
    });
    ws::WSADATA data;
    // Each test starts the library at 1.1, matched by the WSACleanup in TearDown.
    ASSERT_EQ(fn<ws::WSAStartupProc>("WSAStartup")(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
  }
  void TearDown() override {
    for (int fd : serverFds_) close(fd);
    if (lib_) fn<ws::WSACleanupProc>("WSACleanup")();
    msgwin::destroyWindow(window_);
    // Unloading comes last; the library waits for its lookup threads when unloaded.
    if (lib_) dlclose(lib_);
  }

  template <typename Proc>
  Proc fn(const char* name) {
    // A missing export fails the test, naming the symbol.
    void* p = dlsym(lib_, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<Proc>(p);
  }
  int lastError() { return fn<ws::WSAGetLastErrorProc>("WSAGetLastError")(); }

  // Pumps messages until `done` holds or the time is up (by default a limit only a fault reaches).
  bool pumpUntil(const std::function<bool()>& done, int ms = 60000) {
    // done is checked before each wait, so a condition already true returns at once; false means
    // the time ran out.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      msgwin::waitMessage(20);
    }
    return true;
  }
  // The event helpers look only at kSockMsg notices and compare the event ws::selectEvent takes
  // from lParam.
  bool hasEvent(long event) {
    for (auto& n : notices_) {
      if (n.msg == kSockMsg && ws::selectEvent(n.lParam) == event) return true;
    }
    return false;
  }
  int eventCount(long event) {
    int count = 0;
    for (auto& n : notices_) count += n.msg == kSockMsg && ws::selectEvent(n.lParam) == event;
    return count;
  }
  // The pointer is into notices_ and holds only until the next notice is appended, so callers use
  // it at once.
  const Notice* firstEvent(long event) {
    for (auto& n : notices_) {
      if (n.msg == kSockMsg && ws::selectEvent(n.lParam) == event) return &n;
    }
    return nullptr;
  }

  // A loopback listener; answers its port (host order).
  int listenOn(int& listener) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Recorded so TearDown closes it.
    serverFds_.push_back(listener);
    ::sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener, reinterpret_cast<::sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    // The zeroed address asks for port 0, so the kernel chooses; getsockname reads the choice
    // back.
    getsockname(listener, reinterpret_cast<::sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
  }

  // A selected client socket connecting to 127.0.0.1:port; answers the socket.
  ws::SOCKET connectTo(int port) {
    ws::SOCKET s = fn<ws::SocketProc>("socket")(ws::kAfInet, ws::kSockStream, 0);
    EXPECT_NE(s, ws::kInvalidSocket);
    // Selecting before connect makes the connect non-blocking, so its outcome arrives as an
    // FD_CONNECT notice.
    EXPECT_EQ(fn<ws::WSAAsyncSelectProc>("WSAAsyncSelect")(s, window_, kSockMsg, 51), 0);
    ws::sockaddr_in to{};
    to.sin_family = ws::kAfInet;
    to.sin_port = fn<ws::HtonsProc>("htons")(ws::u_short(port));
    to.sin_addr.s_addr = fn<ws::InetAddrProc>("inet_addr")("127.0.0.1");
    int rc = fn<ws::ConnectProc>("connect")(s, reinterpret_cast<ws::sockaddr*>(&to), sizeof to);
    if (rc != 0) {
      // A non-blocking connect that did not finish at once may only fail with WSAEWOULDBLOCK.
      EXPECT_EQ(lastError(), ws::kWsaEwouldblock);
    }
    return s;
  }

  int acceptOne(int listener) {
    // A blocking accept; the client's connect is already under way.
    int fd = ::accept(listener, nullptr, nullptr);
    serverFds_.push_back(fd);
    return fd;
  }

  void* lib_ = nullptr;
  msgwin::Hwnd window_ = 0;
  std::vector<Notice> notices_;
  std::vector<int> serverFds_;
};

TEST_F(Wsock32Test, StartupRefusesOldVersionsAndCountsCleanups) {
  ws::WSADATA data;
  // 0x0001 is 1.0 and refused; 0x0202 is accepted and raises the count to two, so two cleanups
  // reach zero and socket then fails.
  EXPECT_EQ(fn<ws::WSAStartupProc>("WSAStartup")(0x0001, &data), ws::kWsaVernotsupported);
  EXPECT_EQ(fn<ws::WSAStartupProc>("WSAStartup")(0x0202, &data), 0);
  EXPECT_EQ(fn<ws::WSACleanupProc>("WSACleanup")(), 0);
  EXPECT_EQ(fn<ws::WSACleanupProc>("WSACleanup")(), 0);  // the fixture's start-up
  EXPECT_EQ(fn<ws::SocketProc>("socket")(ws::kAfInet, ws::kSockStream, 0), ws::kInvalidSocket);
  EXPECT_EQ(lastError(), ws::kWsaNotinitialised);
  EXPECT_EQ(fn<ws::WSAStartupProc>("WSAStartup")(0x0101, &data), 0);  // for TearDown
}

TEST_F(Wsock32Test, AddressAndByteOrderConversions) {
  struct {
    const char* text;
    ws::u_long expected;
  } cases[] = {
      {"127.0.0.1", htonl(0x7F000001)},  {"10.1.2.3", htonl(0x0A010203)}, {"", ws::kInaddrNone},
      {"mail.example", ws::kInaddrNone}, {"1.2.3.4.5", ws::kInaddrNone},
  };
  auto inetAddr = fn<ws::InetAddrProc>("inet_addr");
  // Expected values are network-order addresses; empty text, a name and a five-part address all
  // give INADDR_NONE.
  for (auto& c : cases) EXPECT_EQ(inetAddr(c.text), c.expected) << c.text;
  // The library builds its result high byte first, so it must match the C library's htons whatever
  // the host order.
  EXPECT_EQ(fn<ws::HtonsProc>("htons")(25), htons(25));
  EXPECT_EQ(fn<ws::HtonsProc>("htons")(0x1234), htons(0x1234));
}

TEST_F(Wsock32Test, BlockingLookups) {
  ws::hostent* h = fn<ws::GetHostByNameProc>("gethostbyname")("localhost");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_length, 4);
  ws::u_long first;
  std::memcpy(&first, h->h_addr_list[0], 4);
  EXPECT_EQ(first, htonl(INADDR_LOOPBACK));

  ws::servent* s = fn<ws::GetServByNameProc>("getservbyname")("smtp", "tcp");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->s_port, std::int16_t(htons(25)));
  EXPECT_STREQ(s->s_proto, "tcp");

  // A name with an empty label must fail with WSAHOST_NOT_FOUND.
  EXPECT_EQ(fn<ws::GetHostByNameProc>("gethostbyname")("a..b"), nullptr);
  EXPECT_EQ(lastError(), ws::kWsaHostNotFound);

  char name[256];
  EXPECT_EQ(fn<ws::GetHostNameProc>("gethostname")(name, sizeof name), 0);
  EXPECT_GT(std::strlen(name), 0u);
  // One byte holds only the terminator, so any non-empty host name fails with WSAEFAULT.
  EXPECT_EQ(fn<ws::GetHostNameProc>("gethostname")(name, 1), ws::kSocketError);
  EXPECT_EQ(lastError(), ws::kWsaEfault);
}

// A lookup runs on a thread of its own: where none can be started, the call fails at once with
// WSAENOBUFS, and the process (a host) goes on.
TEST_F(Wsock32Test, ALookupWithoutAThreadFailsTheCallInsteadOfTheProcess) {
#ifdef WITHOUT_THREAD_ROOM_SANITIZED
  GTEST_SKIP() << "no address-space limit can be set under the sanitizer";
#else
  auto hostByName = fn<ws::WSAAsyncGetHostByNameProc>("WSAAsyncGetHostByName");
  auto servByName = fn<ws::WSAAsyncGetServByNameProc>("WSAAsyncGetServByName");
  auto getLastError = fn<ws::WSAGetLastErrorProc>("WSAGetLastError");
  const int status = testmain::exitStatusWithoutThreadRoom([&] {
    char buffer[ws::kMaxGetHostStruct];
    // A nonzero handle means a lookup started after all, reported as status 1.
    if (hostByName(window_, kHostMsg, "localhost", buffer, sizeof buffer) != 0) return 1;
    if (getLastError() != ws::kWsaEnobufs) return 2;
    if (servByName(window_, kServMsg, "smtp", "tcp", buffer, sizeof buffer) != 0) return 1;
    return getLastError() == ws::kWsaEnobufs ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: a lookup started, 2: another error, 100: no limit, 101: an exception";
#endif
}

TEST_F(Wsock32Test, AsyncLookupsAnswerWithANoticeAndFillTheBuffer) {
  char hostBuf[ws::kMaxGetHostStruct];
  char servBuf[ws::kMaxGetHostStruct];
  char badBuf[ws::kMaxGetHostStruct];
  ws::HANDLE host = fn<ws::WSAAsyncGetHostByNameProc>("WSAAsyncGetHostByName")(window_, kHostMsg, "localhost",
                                                                               hostBuf, sizeof hostBuf);
  ws::HANDLE serv = fn<ws::WSAAsyncGetServByNameProc>("WSAAsyncGetServByName")(
      window_, kServMsg, "smtp", "tcp", servBuf, sizeof servBuf);
  ws::HANDLE bad = fn<ws::WSAAsyncGetHostByNameProc>("WSAAsyncGetHostByName")(window_, kHostMsg, "a..b",
                                                                              badBuf, sizeof badBuf);
  ASSERT_NE(host, 0u);
  ASSERT_NE(serv, 0u);
  // Each of the three requests, the failing one included, answers with one notice; arrival order
  // is not fixed, so notices are matched by the handle in wParam.
  ASSERT_TRUE(pumpUntil([&] { return notices_.size() == 3; }));
  for (auto& n : notices_) {
    if (n.wParam == host) {
      EXPECT_EQ(ws::asyncError(n.lParam), 0);
      auto* h = reinterpret_cast<ws::hostent*>(hostBuf);
      ws::u_long first;
      std::memcpy(&first, h->h_addr_list[0], 4);
      EXPECT_EQ(first, htonl(INADDR_LOOPBACK));
    } else if (n.wParam == serv) {
      EXPECT_EQ(n.msg, kServMsg);
      EXPECT_EQ(ws::asyncError(n.lParam), 0);
      EXPECT_EQ(reinterpret_cast<ws::servent*>(servBuf)->s_port, std::int16_t(htons(25)));
    } else {
      EXPECT_EQ(n.wParam, bad);
      EXPECT_EQ(ws::asyncError(n.lParam), ws::kWsaHostNotFound);
    }
  }
  // An answered request can no longer be cancelled.
  EXPECT_EQ(fn<ws::WSACancelAsyncRequestProc>("WSACancelAsyncRequest")(host), ws::kSocketError);
  EXPECT_EQ(lastError(), ws::kWsaEalready);
}

TEST_F(Wsock32Test, TooSmallBufferGetsNoBufsWithTheNeededLength) {
  // Eight bytes cannot hold the answer, so the notice carries WSAENOBUFS and a larger needed
  // length.
  char small[8];
  ws::HANDLE h = fn<ws::WSAAsyncGetServByNameProc>("WSAAsyncGetServByName")(window_, kServMsg, "smtp", "tcp",
                                                                            small, sizeof small);
  ASSERT_TRUE(pumpUntil([&] { return !notices_.empty(); }));
  EXPECT_EQ(notices_[0].wParam, h);
  EXPECT_EQ(ws::asyncError(notices_[0].lParam), ws::kWsaEnobufs);
  EXPECT_GT(ws::asyncBufLen(notices_[0].lParam), 8);
}

TEST_F(Wsock32Test, SelectedConnectionAnnouncesConnectWriteReadAndClose) {
  int listener;
  int port = listenOn(listener);
  ws::SOCKET s = connectTo(port);
  int peer = acceptOne(listener);
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdConnect) && hasEvent(ws::kFdWrite); }));
  // connectTo selected the socket, so both notices follow the accepted connection; the connect
  // notice carries error 0.
  EXPECT_EQ(ws::asyncError(firstEvent(ws::kFdConnect)->lParam), 0);

  ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdRead); }));
  // Waiting 30 more before counting lets a second read notice, posted before any recv, be seen.
  msgwin::waitMessage(30);
  EXPECT_EQ(eventCount(ws::kFdRead), 1) << "no second read notice before the program reads";

  // A read that leaves data behind is answered by another read notice.
  char buf[8] = {};
  auto recvFn = fn<ws::RecvProc>("recv");
  // Reading 2 of 5 bytes leaves 3, and the recv re-arms the read notice, so a second one follows.
  EXPECT_EQ(recvFn(s, buf, 2, 0), 2);
  ASSERT_TRUE(pumpUntil([&] { return eventCount(ws::kFdRead) == 2; }));
  EXPECT_EQ(recvFn(s, buf + 2, 6, 0), 3);
  // buf was zeroed and now holds 5 bytes, so it is terminated.
  EXPECT_STREQ(buf, "hello");
  // Nothing is left and the selected socket is non-blocking, so recv fails with WSAEWOULDBLOCK.
  EXPECT_EQ(recvFn(s, buf, 6, 0), ws::kSocketError);
  EXPECT_EQ(lastError(), ws::kWsaEwouldblock);

  EXPECT_EQ(fn<ws::SendProc>("send")(s, "QUIT\r\n", 6, 0), 6);
  char got[6];
  // MSG_WAITALL makes the peer wait for all 6 bytes.
  EXPECT_EQ(::recv(peer, got, 6, MSG_WAITALL), 6);

  ::shutdown(peer, SHUT_WR);
  // The peer's shutdown of its writing side gives FD_CLOSE with error 0, and recv then answers 0.
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdClose); }));
  EXPECT_EQ(ws::asyncError(firstEvent(ws::kFdClose)->lParam), 0);
  EXPECT_EQ(recvFn(s, buf, 6, 0), 0);
  EXPECT_EQ(fn<ws::CloseSocketProc>("closesocket")(s), 0);
}

TEST_F(Wsock32Test, RefusedConnectionIsReportedInTheConnectNotice) {
  int listener;
  int port = listenOn(listener);
  // With the listener closed, nothing listens on the port; emptying serverFds_ stops TearDown
  // closing it again.
  close(listener);
  serverFds_.clear();
  ws::SOCKET s = connectTo(port);
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdConnect); }));
  EXPECT_EQ(ws::asyncError(firstEvent(ws::kFdConnect)->lParam), ws::kWsaEconnrefused);
  // A refused connect shows only in FD_CONNECT, never as FD_WRITE.
  EXPECT_FALSE(hasEvent(ws::kFdWrite));
  fn<ws::CloseSocketProc>("closesocket")(s);
}

TEST_F(Wsock32Test, ResetByPeerComesAsCloseWithTheResetError) {
  int listener;
  int port = listenOn(listener);
  ws::SOCKET s = connectTo(port);
  int peer = acceptOne(listener);
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdConnect); }));
  ::linger hard{1, 0};
  // Linger on with timeout 0 makes close reset the connection rather than end it in order.
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(peer);
  // peer was recorded last, so pop_back keeps TearDown from closing it twice.
  serverFds_.pop_back();
  ASSERT_TRUE(pumpUntil([&] { return hasEvent(ws::kFdClose); }));
  EXPECT_EQ(ws::asyncError(firstEvent(ws::kFdClose)->lParam), ws::kWsaEconnreset);
  fn<ws::CloseSocketProc>("closesocket")(s);
}

TEST_F(Wsock32Test, CancelledLookupPostsNothing) {
  char buf[ws::kMaxGetHostStruct];
  ws::HANDLE h = fn<ws::WSAAsyncGetServByNameProc>("WSAAsyncGetServByName")(window_, kServMsg, "smtp", "tcp",
                                                                            buf, sizeof buf);
  int rc = fn<ws::WSACancelAsyncRequestProc>("WSACancelAsyncRequest")(h);
  // The lookup may win the race; either it was stopped and said nothing, or it answered first.
  if (rc == 0) {
    // Stopped: 100 ms is allowed for a stray notice, and none may arrive.
    pumpUntil([&] { return !notices_.empty(); }, 100);
    EXPECT_TRUE(notices_.empty());
  } else {
    // Answered first: the cancel fails with WSAEALREADY and exactly one notice arrives.
    pumpUntil([&] { return !notices_.empty(); });
    EXPECT_EQ(lastError(), ws::kWsaEalready);
    EXPECT_EQ(notices_.size(), 1u);
  }
  // Cancelling an arbitrary handle value also fails.
  EXPECT_EQ(fn<ws::WSACancelAsyncRequestProc>("WSACancelAsyncRequest")(12345678), ws::kSocketError);
}

}  // namespace
