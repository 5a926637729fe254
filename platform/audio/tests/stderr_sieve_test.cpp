// What other threads write to stderr while a sieve holds it comes out whole and in order when the
// sieve ends, before anything written afterwards, without the lines it drops; a process without
// stderr is left without one.
#include "stderr_sieve.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <scratch_files.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace audio {
namespace {

void writeToStderr(const std::string& text) {
  ASSERT_EQ(::write(STDERR_FILENO, text.data(), text.size()), ssize_t(text.size()));
}

// Points stderr at a file of the case's scratch folder while it lives.
class StderrInAFile {
 public:
  StderrInAFile() : file_(testmain::scratch("stderr.txt")) {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrInAFile() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  std::string text() const {
    const std::vector<uint8_t> bytes = testmain::fileBytes(file_);
    return {bytes.begin(), bytes.end()};
  }

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

TEST(StderrSieve, WhatOtherThreadsWriteComesOutWholeAndInOrderWithoutTheDroppedLines) {
  StderrInAFile stderrFile;
  std::string expected;
  {
    StderrSieve sieve([](std::string_view line) { return line.starts_with("noise"); });
    std::thread other([] {
      for (int i = 0; i < 500; ++i) writeToStderr("line " + std::to_string(i) + "\n");
    });
    for (int i = 0; i < 500; ++i) writeToStderr("noise " + std::to_string(i) + "\n");
    other.join();
    for (int i = 0; i < 500; ++i) expected += "line " + std::to_string(i) + "\n";
    // A last line without its end is passed on as it is.
    writeToStderr("noise at the end\nno end");
    expected += "no end";
  }
  writeToStderr("\nafterwards\n");
  EXPECT_EQ(stderrFile.text(), expected + "\nafterwards\n");
}

TEST(StderrSieve, AClosedStderrStaysClosed) {
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  ::close(STDERR_FILENO);
  {
    StderrSieve sieve([](std::string_view) { return false; });
    EXPECT_EQ(::fcntl(STDERR_FILENO, F_GETFD), -1);
  }
  const bool closed = ::fcntl(STDERR_FILENO, F_GETFD) == -1 && errno == EBADF;
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace audio
