// Runs a command and writes to REPORT, on one line: the wall time in seconds, the peak memory (kB)
// of the command and every process it started, as the most their peaks came to together while
// they ran side by side, their processor time (user and system seconds), the number of processes,
// and the command's own peak and processor time. The command's own processor time leaves out the
// processes it waited for itself (the speech library reaps the synthesis workers it ends), which
// its resource count at its end would take in: it is read from /proc before it is reaped.
//
//   process_tree_time REPORT COMMAND [ARGUMENTS...]
//
// /usr/bin/time sees only the processes the command waited for; a program that leaves a helper
// behind (the speech library's synthesis workers end only with their host) hides the helper's
// share. Here this process is the subreaper of the command's whole tree: every orphan comes back
// to it and is reaped with its own processor time. A peak is read from each process's VmHWM while
// it runs, because a process started by vfork-style spawning (posix_spawn) carries its parent's
// peak in its own resource count past the exec. The end of a process is taken as it comes (SIGCHLD),
// not at the next look, so that a command of a few milliseconds is timed to the millisecond.
#include <linux/kcmp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace {

// How often the peaks are read: a process's last growth before it ends may be missed by as much.
constexpr auto kLookEvery = std::chrono::milliseconds(50);

// The user and system seconds of an ended process not yet reaped, its own only: "pid (name) state
// ..." with utime and stime the 14th and 15th fields. -1 when they cannot be read.
double ownProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;  // state to cmajflt
  long user = -1, system = -1;
  if (!(fields >> user >> system)) return -1;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

long fieldOf(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return -1;
}

// Every live descendant of this process (the children of this process and of theirs, from /proc),
// with its parent.
std::map<pid_t, pid_t> descendants() {
  std::map<pid_t, pid_t> parents;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      const long parent = fieldOf(std::string("/proc/") + entry->d_name + "/status", "PPid:");
      if (parent > 0) parents[pid] = pid_t(parent);
    }
    closedir(proc);
  }
  std::set<pid_t> found = {::getpid()};
  std::map<pid_t, pid_t> tree;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents)
      if (found.contains(parent) && found.insert(pid).second) {
        tree[pid] = parent;
        grew = true;
      }
  }
  return tree;
}

// A child started by vfork-style spawning (posix_spawn) runs in its parent's memory until its exec:
// its VmHWM then is its parent's peak, which would be counted a second time for as long as it runs.
bool sharesParentsMemory(pid_t pid, pid_t parent) {
  return ::syscall(SYS_kcmp, pid, parent, KCMP_VM, 0, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_tree_time REPORT COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 2;
  // SIGCHLD stays pending for sigtimedwait; the command starts with no signal blocked.
  sigset_t childEnds, none;
  sigemptyset(&childEnds);
  sigaddset(&childEnds, SIGCHLD);
  sigemptyset(&none);
  ::sigprocmask(SIG_BLOCK, &childEnds, nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const auto start = std::chrono::steady_clock::now();
  pid_t command = 0;
  const int spawned = posix_spawnp(&command, argv[2], nullptr, &attributes, argv + 2, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    std::fprintf(stderr, "process_tree_time: cannot start %s\n", argv[2]);
    return 127;
  }
  std::map<pid_t, long> peaks;  // kB, by process, the ended ones included
  long together = 0;            // the most the peaks of the processes alive at one look came to
  double user = 0, system = 0, commandProcessor = 0;
  int status = 0;
  bool commandEnded = false;
  auto nextLook = start;
  while (true) {
    int childStatus = 0;
    rusage usage{};
    pid_t ended = 0;
    siginfo_t info{};
    // Each ended process is seen before it is reaped, so that the command's own share can be read.
    while (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
      const double own = info.si_pid == command ? ownProcessorSeconds(command) : 0;
      if ((ended = ::wait4(info.si_pid, &childStatus, 0, &usage)) <= 0) break;
      user += double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
      system += double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
      if (peaks[ended] == 0) {  // ended before it was looked at
        peaks[ended] = usage.ru_maxrss;
        together = std::max(together, usage.ru_maxrss);
      }
      if (ended == command) {
        // What it and the processes it reaped took, when its own share could not be read.
        commandProcessor = own >= 0 ? own
                                    : double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        status = childStatus;
        commandEnded = true;
      }
    }
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) break;
    auto now = std::chrono::steady_clock::now();
    if (now >= nextLook) {
      long alive = 0;
      for (const auto& [pid, parent] : descendants()) {
        if (sharesParentsMemory(pid, parent)) continue;
        const long peak = fieldOf("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
        if (peak > peaks[pid]) peaks[pid] = peak;
        alive += peaks[pid];
      }
      together = std::max(together, alive);
      now = std::chrono::steady_clock::now();
      nextLook = now + kLookEvery;
    }
    const auto untilLook = std::chrono::duration_cast<std::chrono::nanoseconds>(nextLook - now).count();
    const timespec wait{time_t(untilLook / 1000000000), long(untilLook % 1000000000)};
    ::sigtimedwait(&childEnds, nullptr, &wait);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILE* report = std::fopen(argv[1], "we");
  if (!report) return 2;
  std::fprintf(report, "%.3f %ld %.3f %.3f %zu %ld %.3f\n", wall, together, user, system, peaks.size(),
               peaks[command], commandProcessor);
  std::fclose(report);
  if (!commandEnded) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
