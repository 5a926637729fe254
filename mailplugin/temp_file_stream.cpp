#include "temp_file_stream.h"

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>

namespace smtp {

TTempFileStream::TTempFileStream() {
  fileName_ = QDir::tempPath().toStdString() + "/vxXXXXXX";
  // mkostemp both picks the unique name and creates the empty file, so no other process can take it.
  int fd = mkostemp(fileName_.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + fileName_ + "\"");
  ::close(fd);
  open(fileName_, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!is_open()) {
    std::remove(fileName_.c_str());
    throw std::runtime_error("Cannot open file \"" + fileName_ + "\"");
  }
}

TTempFileStream::~TTempFileStream() {
  close();
  std::remove(fileName_.c_str());  // a file that cannot be removed is left behind silently
}

}  // namespace smtp
