#include "core/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "core/descriptor_floor.h"
#include "core/thread_start.h"

namespace core {
namespace {

constexpr int kPollMs = 100;

// A descriptor that becomes readable when the process ends; -1 on kernels without pidfd.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return aboveStandardStreams(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return -1;
#endif
}

bool isExecutableFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// A stream the child gets /dev/null on.
constexpr int kNullStream = -2;

// Runs in the forked child: puts `sources[i]` on the child's descriptor i (0-2); -1 keeps the
// inherited stream, or gives /dev/null where this process has none, so that a file the program opens
// never becomes its standard output. Every source is first copied above the standard streams: one
// sitting on 0-2 (this process was started with them closed) is then not overwritten by the
// descriptor put there before it. Only async-signal-safe calls.
void placeStandardStreams(int (&sources)[3]) {
  int devNull = -1;
  for (int target = 0; target < 3; ++target) {
    int& source = sources[target];
    if (source == -1) {
      const bool ours = [&] {
        for (int other : sources)
          if (other == target) return true;
        return false;
      }();
      if (!ours && ::fcntl(target, F_GETFD) >= 0) continue;
      source = kNullStream;
    }
    if (source == kNullStream) {
      if (devNull < 0) devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (devNull >= 0) source = devNull;
    }
  }
  for (int& source : sources)
    if (source >= 0 && source <= STDERR_FILENO) source = ::fcntl(source, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  for (int target = 0; target < 3; ++target) {
    if (sources[target] >= 0) {
      ::dup2(sources[target], target);
    } else if (sources[target] != -1) {
      ::close(target);  // no /dev/null or no copy: closed rather than something else
    }
  }
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void execChild(char* const* argv, const StartOptions& options, pid_t parent, int outputFile,
                            int errorFile, int errorPipe) {
  // The parent may already be gone when the request is made: then end at once.
  if (options.endWithParent && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent))
    ::_exit(127);
  if (options.endWithParent) ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGCHLD, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);  // the speech program ignores it; the programs it starts get their own
  if (options.niceIncrement != 0) {
    errno = 0;
    int current = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) ::setpriority(PRIO_PROCESS, 0, current + options.niceIncrement);
  }
  const int quietStream = options.quiet ? kNullStream : -1;
  int sources[3] = {options.standardInput, outputFile >= 0 ? outputFile : quietStream,
                    errorFile >= 0 ? errorFile : quietStream};
  placeStandardStreams(sources);
  // Nothing else this process has open reaches the program, also what was opened without
  // close-on-exec (a stream of the C library); the exec-error pipe still works until the exec.
  ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execvp(argv[0], argv);
  int error = errno;
  ssize_t ignored = ::write(errorPipe, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// A file for one of the child's standard streams, created or emptied, readable by the user only;
// -1 when none is asked for or it cannot be opened (`failed` then tells which).
int openStreamFile(const std::string& path, bool& failed) {
  if (path.empty()) return -1;
  const int fd = aboveStandardStreams(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd < 0) failed = true;
  return fd;
}

void closeIfOpen(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const StartOptions& options) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  bool fileFailed = false;
  const int outputFile = openStreamFile(options.standardOutputFile, fileFailed);
  const int errorFile = openStreamFile(options.standardErrorFile, fileFailed);
  int errorPipe[2];
  const bool piped = ::pipe2(errorPipe, O_CLOEXEC) == 0;
  if (piped)
    for (int& end : errorPipe) end = aboveStandardStreams(end);
  if (fileFailed || !piped || errorPipe[0] < 0 || errorPipe[1] < 0) {
    if (piped)
      for (int end : errorPipe) closeIfOpen(end);
    closeIfOpen(outputFile);
    closeIfOpen(errorFile);
    return std::nullopt;
  }
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    closeIfOpen(outputFile);
    closeIfOpen(errorFile);
    return std::nullopt;
  }
  if (pid == 0) execChild(args.data(), options, parent, outputFile, errorFile, errorPipe[1]);

  closeIfOpen(outputFile);
  closeIfOpen(errorFile);
  ::close(errorPipe[1]);
  // The pipe closes unread on a successful exec; an errno arrives when exec failed.
  int error = 0;
  ssize_t n;
  do {
    n = ::read(errorPipe[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  ChildProcess child(pid);
  if (n > 0) {
    child.reap(true);
    return std::nullopt;
  }
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(other.ended_), exitCode_(other.exitCode_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    this->~ChildProcess();
    pid_ = std::exchange(other.pid_, -1);
    ended_ = other.ended_;
    exitCode_ = other.exitCode_;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || ended_ || reap(false)) return;
  // Leave it running, but collect it when it ends so it never lingers as a zombie (without a thread to
  // give, it is collected when this process ends).
  std::optional<std::thread> collector = startThread("child collector", [pid = pid_] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  if (collector) collector->detach();
}

bool ChildProcess::reap(bool block) {
  if (ended_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  ended_ = true;
  if (r < 0) {
    exitCode_ = -1;  // someone else collected it
  } else if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitCode_ = 128 + WTERMSIG(status);
  }
  return true;
}

bool ChildProcess::running() {
  return pid_ > 0 && !reap(false);
}

int ChildProcess::wait(const std::function<void()>& pump) {
  if (reap(false)) return exitCode_;
  int pidFd = openPidFd(pid_);
  if (QCoreApplication::instance()) {
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> notifier;
    if (pidFd >= 0) {
      notifier = std::make_unique<QSocketNotifier>(pidFd, QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(pidFd >= 0 ? kPollMs : 10);
    while (!reap(false)) loop.exec();
  } else if (pump) {
    while (!reap(false)) {
      pump();
      if (pidFd >= 0) {
        pollfd fd{pidFd, POLLIN, 0};
        ::poll(&fd, 1, kPollMs);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  } else {
    reap(true);
  }
  if (pidFd >= 0) ::close(pidFd);
  return exitCode_;
}

void ChildProcess::kill() {
  if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL);
}

std::string findProgram(const std::string& name, const std::string& folder) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  if (!folder.empty() && isExecutableFile(std::filesystem::path(folder) / name))
    return (std::filesystem::path(folder) / name).string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (isExecutableFile(candidate)) return candidate.string();
  }
  return {};
}

}  // namespace core
