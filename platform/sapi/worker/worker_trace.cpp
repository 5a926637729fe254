#include "worker_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace sapi {

WorkerTrace::WorkerTrace() {
  if (const char* path = std::getenv("SAPI_WORKER_TRACE"); path && *path)
    file_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

WorkerTrace::~WorkerTrace() {
  if (file_ >= 0) ::close(file_);
}

void WorkerTrace::note(const char* what) {
  if (file_ < 0) return;
  // One write per line: the workers of one run may share the file.
  const std::string line = std::string(what) + '\n';
  [[maybe_unused]] const ssize_t written = ::write(file_, line.data(), line.size());
}

}  // namespace sapi
