#include "core/inherited_process_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "core/process.h"

namespace core {
namespace {

// A program started by a daemon that ignores SIGCHLD and SIGPIPE, blocks the termination signals and
// closed its standard streams: after the reset its children's statuses are collected, a file it opens
// is no standard stream, SIGPIPE stays ignored, and SIGTERM ends it.
TEST(InheritedProcessState, WhatADaemonLeftIsPutRight) {
  EXPECT_EXIT(
      {
        std::signal(SIGCHLD, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        for (int fd = 0; fd <= 2; ++fd) ::close(fd);

        resetInheritedProcessState();
        for (int fd = 0; fd <= 2; ++fd)
          if (::fcntl(fd, F_GETFD) < 0) _exit(3);
        const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (file <= STDERR_FILENO) _exit(5);
        auto child = ChildProcess::start({"sh", "-c", "exit 7"});
        if (!child || child->wait() != 7) _exit(6);
        if (std::signal(SIGPIPE, SIG_IGN) != SIG_IGN) _exit(7);
        ::raise(SIGTERM);
        _exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// What the starter chose is kept, and handed on as nohup hands it on: with SIGHUP and SIGINT ignored
// (nohup, a background job) and SIGPIPE at its default or ignored, the program ignores all three
// after the reset, and a program it starts ignores SIGHUP and SIGINT but has SIGPIPE at its default.
TEST(InheritedProcessState, IgnoredSignalsStayIgnoredAndChildrenGetSigpipeBack) {
  for (const auto inheritedPipe : {SIG_DFL, SIG_IGN}) {
    EXPECT_EXIT(
        {
          std::signal(SIGHUP, SIG_IGN);
          std::signal(SIGINT, SIG_IGN);
          std::signal(SIGPIPE, inheritedPipe);
          resetInheritedProcessState();
          for (int number : {SIGHUP, SIGINT, SIGPIPE})
            if (std::signal(number, SIG_IGN) != SIG_IGN) _exit(3);
          // The child's own mask of ignored signals: bit 0 SIGHUP and bit 1 SIGINT set, bit 12 SIGPIPE clear.
          auto child = ChildProcess::start(
              {"sh", "-c",
               "exec grep -Eq 'SigIgn:[[:space:]]+[0-9a-f]*[02468ace][0-9a-f]{2}[37bf]$' /proc/self/status"});
          if (!child) _exit(5);
          _exit(child->wait() == 0 ? 4 : 6);
        },
        ::testing::ExitedWithCode(4), "");
  }
}

}  // namespace
}  // namespace core
