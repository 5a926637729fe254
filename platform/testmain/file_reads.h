// Watching a process's reads of files: the bytes it has read so far, and a wait until a file's last
// change lies in a past tick of the file system's clock (so that any later change bears another
// time stamp).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testmain {

// The bytes this process has read from files (and pipes) so far.
inline uint64_t bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string field; io >> field;) {
    uint64_t count = 0;
    io >> count;
    if (field == "rchar:") return count;
  }
  return 0;
}

inline void waitPastLastChange(const std::filesystem::path& file) {
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
  for (int i = 0; i < 1000; ++i) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > info.st_ctim.tv_sec ||
        (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the clock does not move";
}

}  // namespace testmain
