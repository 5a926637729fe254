// A read-write file stream on a fresh temporary file in the system's temporary folder that has no
// name there: nothing of what it holds outlives the process, however the process ends. The message
// is encoded into one before sending.
#pragma once

#include <iostream>
#include <memory>
#include <string>

#include "mail_errors.h"
#include "spool_buffer.h"

namespace smtp {

// The spool could not be made, or did not take the whole message; the text names the folder and
// the system's reason.
class ESpoolError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

class TTempFileStream : public std::iostream {
 public:
  // Throws ESpoolError when the file cannot be made. The folder is $TMPDIR when it names a folder,
  // else /tmp.
  TTempFileStream();

  // Writes out what is buffered; throws ESpoolError when any write so far failed, so only a whole
  // message is ever read back.
  void Complete();
  // Throws ESpoolError when a write or read of the file failed.
  void CheckFile() const;

 private:
  std::string folder_;
  std::unique_ptr<SpoolBuffer> file_;
};

}  // namespace smtp
