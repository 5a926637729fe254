// A host started with its standard streams closed: what this code opens lands at 3 or above, so
// the host's stray writes to stdout and stderr never reach it.
#include "core/descriptor_floor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <scratch_files.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/atomic_file.h"
#include "core/regular_file.h"

namespace core {
namespace {

// In a child with 0-2 closed: each opener's descriptor is 3 or above and close-on-exec. Exits with
// the number of the first opener that failed that (1-based), or 0.
int openAllWithStandardStreamsClosed(const std::vector<std::function<int()>>& openers) {
  for (int fd = 0; fd <= 2; ++fd) ::close(fd);
  for (size_t i = 0; i < openers.size(); ++i) {
    const int fd = openers[i]();
    if (fd <= 2 || !(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) return int(i) + 1;
  }
  return 0;
}

TEST(DescriptorFloor, WhatIsOpenedWithTheStandardStreamsClosedStaysAboveThem) {
  const std::filesystem::path folder = testmain::scratch("floor");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(writeFileAtomically(folder / "read.txt", "text"));
  EXPECT_EXIT(
      {
        FileReplacement* replacement = nullptr;
        std::exit(openAllWithStandardStreamsClosed({
            [&] { return aboveStandardStreams(::open("/dev/null", O_RDONLY)); },
            [&] { return ::fileno(openFileAboveStandardStreams(folder / "written.wav", "w+b")); },
            [&] { return ::fileno(openFileAboveStandardStreams(folder / "read.txt", "rb")); },
            [&] { return (replacement = new FileReplacement(folder / "replaced.wav"))->fd(); },
            [&] { return openRegularFileForReading((folder / "read.txt").string()); },
        }));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DescriptorFloor, AFailedOpenIsAnsweredAsItCame) {
  EXPECT_EQ(aboveStandardStreams(-1), -1);
  EXPECT_EQ(openFileAboveStandardStreams("/nonexistent/folder/file", "rb"), nullptr);
  EXPECT_EQ(openFileAboveStandardStreams("/dev/null", "r+"), nullptr) << "a mode it does not take";
}

}  // namespace
}  // namespace core
