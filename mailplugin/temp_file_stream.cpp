#include "temp_file_stream.h"

#include <stdexcept>
#include <string>

#include <unistd.h>
#include <QDir>

TTempFileStream::TTempFileStream() {
  std::string pattern = QDir::tempPath().toStdString() + "/vxXXXXXX";
  // mkstemp both picks the unique name and creates the empty file, so no other process can take it.
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + pattern + "\"");
  ::close(fd);
  setFileName(QString::fromStdString(pattern));
  if (!open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    QFile::remove(fileName());
    throw std::runtime_error("Cannot open file \"" + pattern + "\"");
  }
}

TTempFileStream::~TTempFileStream() {
  close();
  QFile::remove(fileName());  // a file that cannot be removed is left behind silently
}
