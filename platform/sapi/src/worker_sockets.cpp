#include "worker_sockets.h"

#include <pthread.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace sapi {
namespace {

struct WorkerSockets {
  std::mutex mutex;
  std::set<int> open;
};

// Never destroyed: a worker may be ended while the process's statics are destroyed. Held across a
// fork, so the child finds the set whole; the child closes every socket in it and starts a new one.
WorkerSockets*& sockets() {
  static WorkerSockets* current = [] {
    ::pthread_atfork([] { sockets()->mutex.lock(); }, [] { sockets()->mutex.unlock(); },
                     [] {
                       for (int socket : sockets()->open) ::close(socket);
                       sockets() = new WorkerSockets;
                     });
    return new WorkerSockets;
  }();
  return current;
}

}  // namespace

void keepWorkerSocket(int socket) {
  std::lock_guard lock(sockets()->mutex);
  sockets()->open.insert(socket);
}

void dropWorkerSocket(int socket) {
  std::lock_guard lock(sockets()->mutex);
  sockets()->open.erase(socket);
}

}  // namespace sapi
