// The socket transport against scripted peers on 127.0.0.1: name and port resolution, replies,
// refused, reset and silent peers, cancel and the error texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ky_exceptions.h"
#include "ky_socket.h"
#include "ky_winsock.h"
#include "loopback_peer.h"

namespace smtp {
namespace {

using testing::LoopbackPeer;

class TestSocket : public TkySocket {
 public:
  explicit TestSocket(std::string service = "smtp") {
    serviceName_ = std::move(service);
    setWinsockLoaded(true);
    setTickInterval(10);  // a "second" of 10 ms
    setTimeOut(1000);     // ten real seconds unless a test wants less: loaded machines are slow
    OnError = [this](void*, std::string& msg) { errors.push_back(msg); };
  }
  std::vector<std::string> errors;
};

TEST(KySocket, ServerPartsChooseHostAndPort) {
  struct {
    std::string server;
    std::string service;
    std::uint16_t defaultPort;
    std::string address;
    std::uint16_t port;
  } cases[] = {
      {"127.0.0.1:2525", "smtp", 25, "127.0.0.1", 2525},
      {"localhost", "smtp", 99, "127.0.0.1", 25},       // the "smtp" service port
      {"localhost:mail", "smtp", 99, "127.0.0.1", 25},  // a service name: its port
      {"localhost:submission", "smtp", 99, "127.0.0.1", 587},
      {"127.0.0.1", "no-such-service", 2626, "127.0.0.1", 2626},  // lookup failed: DefaultPort
  };
  for (auto& c : cases) {
    TestSocket s(c.service);
    s.Server = c.server;
    s.DefaultPort = c.defaultPort;
    s.Connect();
    EXPECT_EQ(s.RemoteAddressText(), c.address) << c.server;
    EXPECT_EQ(s.Port(), c.port) << c.server;
    EXPECT_FALSE(s.LocalHostName().empty());
    EXPECT_TRUE(s.Connected());
    s.Disconnect();
  }
}

TEST(KySocket, ConnectFailuresNameTheirCause) {
  struct {
    std::string server;
    std::string service;
    std::string text;
  } cases[] = {
      {"", "smtp", "Server property is required"},
      {"a..b", "smtp", "[11001] Host not found"},
      {std::string(130, 'h'), "smtp", "Error resolving remote host"},
      {"127.0.0.1", "", "Service name is required"},
      // A port that is no number from 1 to 65535 and names no service is refused, not replaced.
      {"127.0.0.1:99999", "smtp", "Invalid server address"},
      {"127.0.0.1:0", "smtp", "Invalid server address"},
      {"127.0.0.1:587x", "smtp", "Invalid server address"},
      {"127.0.0.1:", "smtp", "Invalid server address"},
      {"127.0.0.1:no-such-service", "smtp", "Invalid server address"},
  };
  for (auto& c : cases) {
    TestSocket s(c.service);
    s.Server = c.server;
    try {
      s.Connect();
      ADD_FAILURE() << c.server;
    } catch (const ESocketError& e) {
      EXPECT_EQ(e.what(), c.text);
      EXPECT_EQ(s.errors, std::vector<std::string>{c.text});
    }
  }
}

TEST(KySocket, ReadsSingleAndMultiLineReplies) {
  LoopbackPeer peer({"220-first\r\n220-second\r\n220 last", "250 ok", "hello there", "<close>"});
  TestSocket s;
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  EXPECT_EQ(s.ReadReply(), 220);
  EXPECT_EQ(s.LastReply(), "220 last");
  s.SendLine("NOOP");
  EXPECT_EQ(s.ReadReply(), 250);
  EXPECT_EQ(s.LastReply(), "250 ok");
  s.SendLine("NOOP");
  EXPECT_EQ(s.ReadReply(), -1);
  EXPECT_EQ(s.LastReply(), "hello there");
  s.Disconnect();
}

TEST(KySocket, AReplyLineLongerThanTheBufferIsCut) {
  LoopbackPeer peer({"250-" + std::string(3000, 'a') + "\r\n250 " + std::string(2000, 'b'), "221 bye"});
  TestSocket s;
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  EXPECT_EQ(s.ReadReply(), 250);
  EXPECT_EQ(s.LastReply(), "250 " + std::string(1020, 'b'));
  s.SendLine("QUIT");
  EXPECT_EQ(s.ReadReply(), 221);
  s.Disconnect();
}

TEST(KySocket, SendLineWritesTheLineWithCrLf) {
  LoopbackPeer peer({"220 hi", "221 bye"});
  TestSocket s;
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  EXPECT_EQ(s.ReadReply(), 220);
  s.SendLine("QUIT");
  EXPECT_EQ(s.ReadReply(), 221);
  s.Disconnect();
  EXPECT_EQ(peer.transcript(), std::vector<std::string>{"QUIT"});
}

TEST(KySocket, RefusedConnectionEndsAtOnce) {
  int port;
  {
    LoopbackPeer gone({"<close>"});
    port = gone.port();
    TestSocket probe;  // the peer accepts one connection; let it finish
    probe.Server = gone.server();
    probe.Connect();
    probe.OpenConnection();
  }
  TestSocket s;
  s.Server = "127.0.0.1:" + std::to_string(port);
  s.Connect();
  try {
    s.OpenConnection();
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_STREQ(e.what(), "[10061] Connection refused");
  }
  EXPECT_EQ(s.errors, std::vector<std::string>{"[10061] Connection refused"});
}

// The reset can come while a line is being read (after an early readable notice): it must still
// be reported as a reset at once, not as a time-out when the time limit runs out.
TEST(KySocket, ResetByPeerRaisesAndCloses) {
  LoopbackPeer peer({"220 hi", "<reset>"});
  TestSocket s;
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  EXPECT_EQ(s.ReadReply(), 220);
  s.SendLine("NOOP");
  try {
    s.ReadReply();
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_STREQ(e.what(), "[10054] Connection reset by peer");
  }
  EXPECT_FALSE(s.Connected());
}

TEST(KySocket, SilentPeerTimesOutAfterTimeOutSeconds) {
  LoopbackPeer peer({"<silence>"});
  TestSocket s;
  s.setTickInterval(1000);  // real seconds, once
  s.setTimeOut(1);
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(s.ReadReply(), ETimedOutError);
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(30));  // seconds, not some other unit; a loaded machine is slow
  EXPECT_EQ(s.errors, std::vector<std::string>{"Operation timed out"});
  EXPECT_FALSE(s.Connected());
}

TEST(KySocket, EndlessContinuationLinesRunIntoTheTimeout) {
  // Each line comes at once, so only the limit on the whole reply can end it.
  LoopbackPeer peer({"<endless>"});
  TestSocket s;
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  s.setTimeOut(20);  // short only for the reply, so a slow connect on a loaded machine cannot time out first
  EXPECT_THROW(s.ReadReply(), ETimedOutError);
  EXPECT_FALSE(s.Connected());
}

TEST(KySocket, CancelFromAHandlerEndsTheWait) {
  LoopbackPeer peer({"<silence>"});
  TestSocket s;
  s.setTimeOut(1000);
  s.Server = peer.server();
  s.Connect();
  s.OpenConnection();
  bool cancelledEventSeen = false;
  s.OnCancel = [&](void*) { cancelledEventSeen = true; };
  int timer = 0;
  msgwin::Hwnd w = msgwin::createWindow([&](msgwin::Hwnd, uint32_t msg, msgwin::Wparam, msgwin::Lparam) {
    if (msg == msgwin::kWmTimer) s.Cancel();
    return msgwin::Lresult(0);
  });
  msgwin::setTimer(w, 1, 30);
  try {
    s.ReadReply();
    FAIL();
  } catch (const ECanceledError& e) {
    EXPECT_STREQ(e.what(), "Operation has been canceled");
  }
  msgwin::destroyWindow(w);
  (void)timer;
  EXPECT_TRUE(cancelledEventSeen);
  EXPECT_FALSE(s.Connected());
}

TEST(KySocket, ReadAndSendNeedAConnection) {
  TestSocket s;
  std::string line;
  EXPECT_THROW(s.ReadLine(line), ESocketError);
  try {
    s.SendLine("NOOP");
  } catch (const ESocketError& e) {
    EXPECT_STREQ(e.what(), "You have to connect to the server first");
  }
}

TEST(KySocket, ReplyCodes) {
  struct {
    const char* line;
    int code;
  } cases[] = {{"250 ok", 250}, {"354", 354}, {"25", -1}, {"abc def", -1}, {"", -1}, {"2x0 no", -1}};
  for (auto& c : cases) EXPECT_EQ(TkySocket::ReplyCode(c.line), c.code) << c.line;
}

}  // namespace
}  // namespace smtp
