// The live (not yet ended) child processes of this process that run a given program, read from /proc.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testmain {

struct ChildProcess {
  pid_t pid = 0;
  long processorTicks = 0;  // user and system time so far, in clock ticks
};

inline std::vector<ChildProcess> childProcessesRunning(const std::string& program) {
  std::vector<ChildProcess> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) continue;
    // "pid (name) state ppid ... utime stime ...": the name may hold blanks and parentheses; utime
    // and stime are fields 14 and 15.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (line.substr(open + 1, close - open - 1) != program) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    std::string skipped;
    for (int field = 5; field <= 13; ++field) rest >> skipped;
    long user = 0, system = 0;
    rest >> user >> system;
    if (state != "Z" && parent == ::getpid())
      found.push_back({pid_t(std::stol(line.substr(0, open))), user + system});
  }
  return found;
}

inline std::vector<pid_t> childProcesses(const std::string& program) {
  std::vector<pid_t> pids;
  for (const ChildProcess& child : childProcessesRunning(program)) pids.push_back(child.pid);
  return pids;
}

// The child has ended as its parent sees it: its end can be collected, or was collected already.
// /proc shows a child's leader "Z" while its other threads are still being torn down, and until
// they are gone the child still counts as running.
inline bool childEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

}  // namespace testmain
