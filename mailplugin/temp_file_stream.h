// A read-write file stream on a fresh temporary file (prefix "vx" in the system's temporary folder)
// that is deleted when the stream is destroyed. The message is encoded into one before sending.
#pragma once

#include <fstream>
#include <string>

namespace smtp {

class TTempFileStream : public std::fstream {
 public:
  // Throws std::runtime_error when the file cannot be created or opened.
  TTempFileStream();
  ~TTempFileStream() override;

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

}  // namespace smtp
