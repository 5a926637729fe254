// A memory stream read line by line, one block at a time: each block is cut after its last line
// feed and the partial line is read again with the next block. Lines end at CR, LF or CR LF.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace smtp {

class TLineStream : public std::stringstream {
 public:
  // Handed out by ReadLine after the last line.
  static inline const std::string kEndMarker = std::string(4, '\xFF');

  TLineStream() : std::stringstream(std::ios::in | std::ios::out | std::ios::binary) {}

  void Reset();
  // The next line, or kEndMarker once the input is used up.
  void ReadLine(std::string& line);
  bool EndOfInput() const { return endOfInput_; }

  void setBlockSize(std::uint16_t size) { blockSize_ = size; }

 private:
  void readBlock();
  std::size_t readSome(char* into, std::size_t count);

  std::vector<std::string> lines_;
  int index_ = -1;
  std::uint16_t blockSize_ = 16384;
  bool lastBlock_ = false;
  bool endOfInput_ = false;
};

}  // namespace smtp
