// Runs a piece of a test in a child process that cannot start another thread: its address space is
// limited to what it holds, and 1 MB, so no new thread's stack fits, and idle threads hold the
// stacks of ended ones. For calls that start threads,
// whose failure must reach their result rather than end the process. Not under AddressSanitizer,
// whose own reservations leave no limit to set (WITHOUT_THREAD_ROOM_SANITIZED tells a test to skip).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define WITHOUT_THREAD_ROOM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WITHOUT_THREAD_ROOM_SANITIZED 1
#endif
#endif

namespace testmain {

// The exit status of `body` run in the child; 100 when no limit could be set or took effect, 101 when an
// exception left `body`, -1 when the child was ended by a signal (an abort) or could not be started.
inline int exitStatusWithoutThreadRoom(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlimit limit{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 20), RLIM_INFINITY};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    // Stacks of threads that ended are kept for reuse and need no new room: idle threads take them.
    for (int started = 0;; ++started) {
      if (started == 10000) _exit(100);
      try {
        std::thread([] { ::pause(); }).detach();
      } catch (const std::system_error&) {
        break;
      }
    }
    try {
      _exit(body());
    } catch (...) {
      _exit(101);  // out of a C function a host would have no handler for it: an abort
    }
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testmain
