// A scripted mail server on 127.0.0.1 (an ephemeral port) for the transport and dialogue tests.
// It sends the first reply as the greeting, then answers every received line with the next reply.
// After a reply that starts with "354" it collects the message text up to the "." line, which is
// answered with the next reply. Special replies: "<close>" closes the connection, "<reset>" resets
// it, "<silence>" sends nothing and waits for the client to go, "<hold>" does the same for up to a
// minute, however long the client is silent (clientLeft() tells whether it went first), "<endless>"
// sends "250-more" lines until the client goes (at most 30 seconds). "<stall>" after a "354" reply
// reads none of the message text and waits (at most a minute) for the client to go; waitForStall()
// waits for that moment.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace smtp::testing {

class LoopbackPeer {
 public:
  explicit LoopbackPeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<::sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<::sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

  // Waits for the peer to finish, then answers what the client sent, line by line (message text
  // not included) and the message text with its line ends.
  std::vector<std::string> transcript() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  std::string data() {
    if (thread_.joinable()) thread_.join();
    return data_;
  }
  bool clientLeft() {
    if (thread_.joinable()) thread_.join();
    return clientLeft_;
  }
  // True once the peer stalls in the message text, false when `limit` passes first.
  bool waitForStall(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return stallSeen_.wait_for(lock, limit, [this] { return stalled_; });
  }

 private:
  void serve() {
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    timeval limit{5, 0};  // never hang a test
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    size_t next = 0;
    bool inData = false;
    std::string line;
    while (next < replies_.size() && answer(fd, replies_[next++], inData)) {
      if (inData && next < replies_.size() && replies_[next] == "<stall>") {
        stall(fd);
        break;
      }
      do {
        if (!readLine(fd, line)) {
          ::close(fd);
          return;
        }
        if (inData && line != ".") data_ += line + "\r\n";
      } while (inData && line != ".");
      inData = false;
      received_.push_back(line);
    }
    ::close(fd);
  }

  // Sends one reply; false when the reply ends the conversation.
  bool answer(int fd, const std::string& reply, bool& inData) {
    if (reply == "<close>") return false;
    if (reply == "<reset>") {
      ::linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      return false;
    }
    if (reply == "<silence>") {
      char byte;
      while (::recv(fd, &byte, 1, 0) > 0) {
      }
      return false;
    }
    if (reply == "<hold>") {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      char byte;
      while (std::chrono::steady_clock::now() < until) {
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got == 0) {
          clientLeft_ = true;
          break;
        }
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      }
      return false;
    }
    if (reply == "<endless>") {
      const std::string more = "250-more\r\n";
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < until &&
             ::send(fd, more.data(), more.size(), MSG_NOSIGNAL) > 0) {
      }
      return false;
    }
    std::string wire = reply + "\r\n";
    ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    inData = reply.rfind("354", 0) == 0;
    return true;
  }

  void stall(int fd) {
    {
      std::lock_guard lock(mutex_);
      stalled_ = true;
    }
    stallSeen_.notify_all();
    pollfd gone{fd, POLLRDHUP, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until && ::poll(&gone, 1, 1000) == 0) {
    }
  }

  bool readLine(int fd, std::string& line) {
    line.clear();
    char byte;
    while (::recv(fd, &byte, 1, 0) == 1) {
      if (byte == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line.push_back(byte);
    }
    return false;
  }

  std::vector<std::string> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::string> received_;
  std::string data_;
  bool clientLeft_ = false;
  std::mutex mutex_;
  std::condition_variable stallSeen_;
  bool stalled_ = false;
};

}  // namespace smtp::testing
