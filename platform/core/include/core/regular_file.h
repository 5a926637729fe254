// Reading a file named from outside without letting it hold the program: the file is opened without
// waiting (a pipe with no writer, a terminal or a device never blocks the open) and is read only
// when it is a regular file, and only up to a stated size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct stat;

namespace core {

struct RegularFileRead {
  enum class Outcome { Read, Missing, NotRegular, TooLarge, Unreadable };
  Outcome outcome = Outcome::Missing;
  std::string bytes;  // the whole file when Read

  bool ok() const { return outcome == Outcome::Read; }
  // Why nothing was read, as a phrase after the file's name ("is not a regular file").
  std::string reason() const;
};

// The whole of `file` when it is a regular file of at most `largest` bytes. `opened`, when given,
// receives the status of the file that was opened (so a caller can tell later whether the name
// still stands for the same file).
RegularFileRead readRegularFile(const std::filesystem::path& file, uint64_t largest,
                                struct stat* opened = nullptr);

// For readers that take a file piece by piece (movies): a read-only descriptor of `path`
// (close-on-exec) opened the same way, or -1 with errno set: ENOENT and the like from open(),
// EISDIR for a folder, EINVAL for anything else that is not a regular file.
int openRegularFileForReading(const std::string& path);

}  // namespace core
