// A memory stream read line by line, one block at a time: each block is cut after its last line
// feed and the partial line is read again with the next block. Lines end at CR, LF or CR LF.
#pragma once

#include <QBuffer>
#include <QStringList>
#include <string>
#include <vector>

class TLineStream : public QBuffer {
 public:
  // Handed out by ReadLine after the last line.
  static inline const std::string kEndMarker = std::string(4, '\xFF');

  TLineStream();

  void Reset();
  // The next line, or kEndMarker once the input is used up.
  void ReadLine(std::string& line);
  bool EndOfInput() const { return endOfInput_; }

  void setBlockSize(quint16 size) { blockSize_ = size; }

 private:
  void readBlock();

  std::vector<std::string> lines_;
  int index_ = -1;
  quint16 blockSize_ = 16384;
  bool lastBlock_ = false;
  bool endOfInput_ = false;
};
