#include "line_stream.h"

TLineStream::TLineStream() {
  open(QIODevice::ReadWrite);
}

void TLineStream::Reset() {
  index_ = -1;
  lines_.clear();
  endOfInput_ = false;
  seek(0);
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

void TLineStream::readBlock() {
  std::string buffer(blockSize_, '\0');
  qint64 got = read(buffer.data(), blockSize_);
  if (got < 0) got = 0;
  buffer.resize(size_t(got));
  lastBlock_ = got < blockSize_;
  // A line longer than a block is read on until its line feed, so it is handed out whole.
  while (!lastBlock_ && buffer.find('\n') == std::string::npos) {
    std::string more(blockSize_, '\0');
    qint64 extra = read(more.data(), blockSize_);
    if (extra < 0) extra = 0;
    buffer.append(more.data(), size_t(extra));
    lastBlock_ = extra < blockSize_;
  }
  if (!lastBlock_) {
    size_t lineStart = buffer.rfind('\n') + 1;
    seek(pos() - qint64(buffer.size() - lineStart));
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
