// A read-write file stream on a fresh temporary file in the system's temporary folder that has no
// name there: nothing of what it holds outlives the process, however the process ends. The message
// is encoded into one before sending.
#pragma once

#include <fstream>

namespace smtp {

class TTempFileStream : public std::fstream {
 public:
  // Throws std::runtime_error when the file cannot be created or opened.
  TTempFileStream();
};

}  // namespace smtp
