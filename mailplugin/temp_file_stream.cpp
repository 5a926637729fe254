#include "temp_file_stream.h"

#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <QDir>

#include <core/descriptor_floor.h>

namespace smtp {

namespace {

// A descriptor of a new empty file in `folder` that has no name there, or -1. It is the stream's
// only one, clear of 0-2 (a host that prints with its standard streams closed would write into the
// message) and closed on exec (a program the host starts during a send must not read the message).
int unnamedFile(const std::string& folder) {
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) return core::aboveStandardStreams(unnamed);
  // A file system without unnamed files: the name goes before anything is written.
  std::string name = folder + "/vxXXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(name.c_str());
  return core::aboveStandardStreams(named);
}

}  // namespace

TTempFileStream::TTempFileStream() : std::iostream(nullptr) {
  const std::string folder = QDir::tempPath().toStdString();
  const int fd = unnamedFile(folder);
  if (fd < 0) throw std::runtime_error("Cannot create a temporary file in \"" + folder + "\"");
  // The buffer owns the descriptor from here on and closes it with the stream.
  file_ = __gnu_cxx::stdio_filebuf<char>(fd, std::ios::in | std::ios::out | std::ios::binary);
  if (!file_.is_open()) {
    ::close(fd);
    throw std::runtime_error("Cannot open a temporary file in \"" + folder + "\"");
  }
  rdbuf(&file_);
}

}  // namespace smtp
