// A read-write file stream on a fresh temporary file in the system's temporary folder that has no
// name there: nothing of what it holds outlives the process, however the process ends. The message
// is encoded into one before sending.
#pragma once

#include <ext/stdio_filebuf.h>

#include <iostream>

namespace smtp {

class TTempFileStream : public std::iostream {
 public:
  // Throws std::runtime_error when the file cannot be created or opened.
  TTempFileStream();

 private:
  __gnu_cxx::stdio_filebuf<char> file_;
};

}  // namespace smtp
