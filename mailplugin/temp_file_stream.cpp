#include "temp_file_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <core/descriptor_floor.h>

namespace smtp {

namespace {

// $TMPDIR when it names a folder; else the system's own, as the C library's temporary files do. A
// folder that does not exist must not put the message elsewhere (it would land in "/").
std::string temporaryFolder() {
  const char* chosen = std::getenv("TMPDIR");
  struct stat status {};
  if (chosen && *chosen && ::stat(chosen, &status) == 0 && S_ISDIR(status.st_mode)) return chosen;
  return "/tmp";
}

// A descriptor of a new empty file in `folder` that has no name there, or -1 with errno set. It is
// the stream's only one, clear of 0-2 (a host that prints with its standard streams closed would
// write into the message) and closed on exec (a program the host starts during a send must not read
// the message).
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

TTempFileStream::TTempFileStream() : std::iostream(nullptr), folder_(temporaryFolder()) {
  const int fd = unnamedFile(folder_);
  if (fd < 0) {
    throw ESpoolError("cannot make a temporary file for the message in \"" + folder_ +
                      "\": " + std::strerror(errno));
  }
  file_ = std::make_unique<SpoolBuffer>(fd);
  rdbuf(file_.get());
}

void TTempFileStream::Complete() {
  flush();
  CheckFile();
}

void TTempFileStream::CheckFile() const {
  if (file_->error() == 0) return;
  throw ESpoolError("the message could not be kept whole in a temporary file in \"" + folder_ +
                    "\": " + std::strerror(file_->error()));
}

}  // namespace smtp
