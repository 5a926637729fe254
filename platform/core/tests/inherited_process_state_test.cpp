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
// is no standard stream, and SIGTERM ends it.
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
        if (std::signal(SIGPIPE, SIG_DFL) != SIG_DFL) _exit(7);
        ::raise(SIGTERM);
        _exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace core
