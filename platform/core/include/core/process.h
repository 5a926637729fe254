// Starting outside programs from an argument vector (never through a shell) and waiting for them
// while the event loop keeps running, so windows, timers and an Abort button stay alive.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

struct StartOptions {
  // Added to the child's nice value (a low-priority encoder uses a positive number).
  int niceIncrement = 0;
  // The child's standard output and error go to /dev/null unless they are to be shown.
  bool quiet = true;
  // When not empty, the child's standard output goes to this file (created or emptied, readable
  // by the user only), for tools that write their result only there. Nothing starts when it
  // cannot be opened.
  std::string standardOutputFile;
  // The same for the child's standard error, for tools that report their progress there.
  std::string standardErrorFile;
  // When not -1, the child reads its standard input from this descriptor (which the caller keeps,
  // and should open close-on-exec), for a tool that is fed while it runs.
  int standardInput = -1;
  // The child is killed when this process ends, however it ends (also by SIGKILL): a helper
  // working for it (an encoder) never runs on as an orphan. Such a helper gets a process group of
  // its own: the terminal's Ctrl+C or hang-up, or a signal to this process's group, is for this
  // process, which ends its helpers in order.
  bool endWithParent = false;
};

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH when it holds no "/") with the rest as its arguments; the
  // child inherits the environment and the current folder. Nothing when it could not be started.
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           const StartOptions& options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is left to run; it is reaped in the background when it ends.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  bool running();
  // Waits for the end. With a Qt application object the event loop runs meanwhile (at least every
  // 100 ms, at once when events arrive); else `pump`, when given, is called every 100 ms.
  // The result is the exit code, or 128 + the signal number when a signal ended the child.
  int wait(const std::function<void()>& pump = {});
  // Ends the child at once (SIGKILL); a waiting wait() then returns.
  void kill();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  bool reap(bool block);

  pid_t pid_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
};

// Finds a program the way the system runs outside tools: `name` in `folder` first, then on PATH.
// Empty when it is nowhere.
std::string findProgram(const std::string& name, const std::string& folder);

}  // namespace core
