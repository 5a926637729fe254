// A small HTTP server on 127.0.0.1 for tests of code that fetches URLs (never the internet): it
// answers GET with the bytes registered for a path, a redirect registered for it, or 404, one
// request per connection, on its own thread until it is destroyed. A path served slowly gets its
// bytes one at a time with a pause between them, as a server that trickles. A path may announce
// another length than it sends, as a server that promises more than it has.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testmain {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~LocalHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();             // ends a trickle
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listener_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void serve(const std::string& path, std::vector<uint8_t> body) {
    std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
  }
  void serveSlowly(const std::string& path, std::vector<uint8_t> body, std::chrono::milliseconds pause) {
    std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
    slow_[path] = pause;
  }
  void announce(const std::string& path, uint64_t length) {
    std::lock_guard lock(mutex_);
    announced_[path] = length;
  }
  void redirect(const std::string& path, const std::string& location) {
    std::lock_guard lock(mutex_);
    redirects_[path] = location;
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Paths asked for so far, in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A loopback URL on a port where nothing listens.
  static std::string unreachableUrl(const std::string& path) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + path;
  }

 private:
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void run() {
    for (;;) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      answer(client);
      ::close(client);
    }
  }

  void answer(int client) {
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      request.append(chunk, size_t(got));
    }
    std::istringstream line(request);
    std::string method, path;
    line >> method >> path;
    std::string head;
    std::vector<uint8_t> body;
    std::chrono::milliseconds pause{0};
    std::optional<uint64_t> length;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(path);
      if (auto found = bodies_.find(path); method == "GET" && found != bodies_.end()) {
        body = found->second;
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (auto slow = slow_.find(path); slow != slow_.end()) pause = slow->second;
        if (auto claimed = announced_.find(path); claimed != announced_.end()) length = claimed->second;
      } else if (auto moved = redirects_.find(path); moved != redirects_.end()) {
        head = "HTTP/1.1 302 Found\r\nLocation: " + moved->second + "\r\n";
      } else {
        head = "HTTP/1.1 404 Not Found\r\n";
      }
    }
    head += "Content-Length: " + std::to_string(length.value_or(body.size())) + "\r\nConnection: close\r\n\r\n";
    send(client, head.data(), head.size());
    if (pause.count() == 0) return send(client, body.data(), body.size());
    for (uint8_t byte : body) {
      std::unique_lock lock(mutex_);
      if (stopped_.wait_for(lock, pause, [this] { return stopping_; })) return;
      lock.unlock();
      send(client, &byte, 1);
    }
  }

  static void send(int client, const void* bytes, size_t length) {
    auto* at = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
      const ssize_t sent = ::send(client, at, length, MSG_NOSIGNAL);
      if (sent <= 0) return;
      at += sent;
      length -= size_t(sent);
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> bodies_;
  std::map<std::string, std::string> redirects_;
  std::map<std::string, std::chrono::milliseconds> slow_;
  std::map<std::string, uint64_t> announced_;
  bool stopping_ = false;
  std::condition_variable stopped_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testmain
