#include "line_stream.h"

namespace smtp {

void TLineStream::Reset() {
  index_ = -1;
  lines_.clear();
  endOfInput_ = false;
  clear();
  seekg(0);
  lastBlock_ = false;
}

void TLineStream::ReadLine(std::string& line) {
  ++index_;
  while (index_ >= int(lines_.size())) {
    if (lastBlock_) {
      line = kEndMarker;
      endOfInput_ = true;
      return;
    }
    readBlock();
    index_ = 0;
  }
  line = lines_[size_t(index_)];
}

std::size_t TLineStream::readSome(char* into, std::size_t count) {
  read(into, std::streamsize(count));
  auto got = std::size_t(gcount());
  if (eof()) clear();  // a short read is the last block, not a broken stream
  return got;
}

void TLineStream::readBlock() {
  std::string buffer(blockSize_, '\0');
  buffer.resize(readSome(buffer.data(), blockSize_));
  lastBlock_ = buffer.size() < blockSize_;
  // A line longer than a block is read on until its line feed, so it is handed out whole.
  while (!lastBlock_ && buffer.find('\n') == std::string::npos) {
    std::string more(blockSize_, '\0');
    more.resize(readSome(more.data(), blockSize_));
    buffer += more;
    lastBlock_ = more.size() < blockSize_;
  }
  if (!lastBlock_) {
    size_t lineStart = buffer.rfind('\n') + 1;
    seekg(tellg() - std::streamoff(buffer.size() - lineStart));
    buffer.resize(lineStart);
  }
  lines_.clear();
  size_t start = 0;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] != '\r' && buffer[i] != '\n') continue;
    lines_.push_back(buffer.substr(start, i - start));
    if (buffer[i] == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < buffer.size()) lines_.push_back(buffer.substr(start));
}

}  // namespace smtp
