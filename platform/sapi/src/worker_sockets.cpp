#include "worker_sockets.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace sapi {
namespace {

struct WorkerSockets {
  std::mutex mutex;
  std::map<int, pid_t> open;  // socket to worker
  bool ended = false;         // the process ends or unloads this library: no worker is kept
};

// Never destroyed: a worker may be ended while the process's statics are destroyed. Held across a
// fork, so the child finds the set whole; the child closes every socket in it and starts a new one.
WorkerSockets*& sockets() {
  static WorkerSockets* current = [] {
    ::pthread_atfork([] { sockets()->mutex.lock(); }, [] { sockets()->mutex.unlock(); },
                     [] {
                       for (const auto& [socket, pid] : sockets()->open) ::close(socket);
                       sockets() = new WorkerSockets;
                     });
    return new WorkerSockets;
  }();
  return current;
}

void killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Destroyed as the process ends or the library is unloaded, with the statics of this library.
struct WorkersEndWithTheProcess {
  ~WorkersEndWithTheProcess() {
    std::lock_guard lock(sockets()->mutex);
    sockets()->ended = true;
    for (const auto& [socket, pid] : sockets()->open) ::kill(pid, SIGKILL);
    for (const auto& [socket, pid] : sockets()->open) killAndReap(pid);
    sockets()->open.clear();
  }
} workersEndWithTheProcess;

}  // namespace

void keepWorker(int socket, pid_t pid) {
  std::lock_guard lock(sockets()->mutex);
  // Started by a thread still running while the process ends: it goes at once.
  if (sockets()->ended)
    killAndReap(pid);
  else
    sockets()->open.emplace(socket, pid);
}

void endWorker(int socket) {
  pid_t pid = 0;
  {
    std::lock_guard lock(sockets()->mutex);
    const auto found = sockets()->open.find(socket);
    if (found == sockets()->open.end()) return;
    pid = found->second;
    sockets()->open.erase(found);
  }
  killAndReap(pid);
}

}  // namespace sapi
