#include "temp_file_stream.h"

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>

namespace smtp {

TTempFileStream::TTempFileStream() {
  const std::string folder = QDir::tempPath().toStdString();
  constexpr auto kMode = std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc;
  // A file without a name: the stream opens it again through the descriptor's link.
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    open("/proc/self/fd/" + std::to_string(unnamed), kMode);
    ::close(unnamed);
  }
  if (!is_open()) {
    // A file system without unnamed files: the name goes before anything is written.
    clear();
    std::string name = folder + "/vxXXXXXX";
    const int named = mkstemp(name.data());
    if (named < 0) throw std::runtime_error("Cannot create a temporary file in \"" + folder + "\"");
    open(name, kMode);
    ::unlink(name.c_str());
    ::close(named);
  }
  if (!is_open()) throw std::runtime_error("Cannot open a temporary file in \"" + folder + "\"");
}

}  // namespace smtp
