#include "core/inherited_process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace core {

void resetInheritedProcessState() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    // The lowest free descriptor is this one, as the ones below it are open by now.
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0 && devNull != fd) ::close(devNull);
  }
  std::signal(SIGCHLD, SIG_DFL);
  // A write to a reader that went away fails with EPIPE, which the writer reports or drops; the
  // signal would end the program with its temporary files left and nothing said.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace core
