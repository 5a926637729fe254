// A program started as cron jobs and daemons start them: some of its standard streams closed (the
// others on /dev/null), its environment as the test's with a few values changed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace smtp::testing {

class ClosedStreamsRun {
 public:
  // Starts `argv` (argv[0] a path) with the standard streams of `closed` closed, the others on
  // /dev/null, and `environment` over the test's own. pid() is -1 when it could not be started.
  ClosedStreamsRun(const std::vector<std::string>& argv, const std::vector<int>& closed,
                   const std::map<std::string, std::string>& environment = {}) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!environment.contains(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : entries) env.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      if (std::find(closed.begin(), closed.end(), fd) != closed.end())
        posix_spawn_file_actions_addclose(&actions, fd);
      else
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ClosedStreamsRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ClosedStreamsRun(const ClosedStreamsRun&) = delete;
  ClosedStreamsRun& operator=(const ClosedStreamsRun&) = delete;

  pid_t pid() const { return pid_; }

  // The exit code once the program ends (128 + the signal when one ended it); -1 when it has not
  // ended within `limit`.
  int wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    const int handle = int(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd ended{handle, POLLIN, 0};
    if (handle < 0 || ::poll(&ended, 1, int(limit.count())) != 1) {
      if (handle >= 0) ::close(handle);
      return -1;
    }
    ::close(handle);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace smtp::testing
