// A read-write file stream on a fresh temporary file (prefix "vx" in the system's temporary folder)
// that is deleted when the stream is destroyed. The message is encoded into one before sending.
#pragma once

#include <QFile>

class TTempFileStream : public QFile {
 public:
  // Throws std::runtime_error when the file cannot be created or opened.
  TTempFileStream();
  ~TTempFileStream() override;
};
