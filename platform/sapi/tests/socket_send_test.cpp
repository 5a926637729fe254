// Sending to the synthesis worker: a peer that stops reading (a stopped or hung worker, its buffer
// full) fails the send once it has taken nothing for the bound, instead of holding the sender for ever.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "socket_send.h"

namespace sapi {
namespace {

struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
  ~SocketPair() {
    for (int end : ends)
      if (end >= 0) ::close(end);
  }
  int ends[2] = {-1, -1};
};

// Far more than a socket's buffers hold.
std::vector<uint8_t> bigRequest() {
  std::vector<uint8_t> bytes(8 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + 7);
  return bytes;
}

TEST(SendWhole, APeerThatStopsReadingFailsTheSendAfterTheBound) {
  SocketPair pair;
  EXPECT_FALSE(sendWhole(pair.ends[0], bigRequest(), 100));
}

TEST(SendWhole, APeerThatIsGoneFailsTheSend) {
  SocketPair pair;
  ::close(pair.ends[1]);
  pair.ends[1] = -1;
  EXPECT_FALSE(sendWhole(pair.ends[0], bigRequest(), -1));
}

TEST(SendWhole, APeerThatReadsGetsEveryByteInOrder) {
  SocketPair pair;
  const std::vector<uint8_t> sent = bigRequest();
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t buffer[65536];
    while (received.size() < sent.size()) {
      const ssize_t n = ::recv(pair.ends[1], buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.insert(received.end(), buffer, buffer + n);
    }
  });
  // A bound far beyond any pause between the reader's calls, on any machine.
  EXPECT_TRUE(sendWhole(pair.ends[0], sent, 600000));
  reader.join();
  EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace sapi
