// A scratch file of one fuzzing process in $TMPDIR (else /tmp), written again for each input and
// removed when the process ends, so that runs side by side and a private temporary folder never meet.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

class FuzzScratchFile {
 public:
  explicit FuzzScratchFile(const std::string& stem)
      : path_(folder() + "/" + stem + "." + std::to_string(::getpid())) {}
  ~FuzzScratchFile() { std::remove(path_.c_str()); }
  FuzzScratchFile(const FuzzScratchFile&) = delete;
  FuzzScratchFile& operator=(const FuzzScratchFile&) = delete;

  const std::string& path() const { return path_; }
  // The input as the whole file; false when it could not be written.
  bool write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
  }

 private:
  static std::string folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
  }
  std::string path_;
};

}  // namespace bench
