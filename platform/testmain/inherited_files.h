// What a program started now inherits of this process's open files: the paths its descriptors name,
// as the program itself sees them in /proc. A file opened close-on-exec is not among them.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_files.h"

namespace testmain {

inline std::vector<std::string> filesAProgramInherits() {
  const std::string listing = scratch("inherited-files.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // find prints where each of its own descriptors leads.
  char* const argv[] = {const_cast<char*>("find"),
                        const_cast<char*>("/proc/self/fd/"),
                        const_cast<char*>("-type"),
                        const_cast<char*>("l"),
                        const_cast<char*>("-printf"),
                        const_cast<char*>("%l\n"),
                        nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  std::vector<std::string> files;
  if (error != 0) return files;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);) files.push_back(line);
  return files;
}

}  // namespace testmain
