#include "audio/wav_sink.h"

#include <pthread.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace audio {
namespace {

// The piece moved at a time when the data moves to make room for a longer header.
constexpr uint64_t kShiftBlock = 1 << 20;

// Sound comes in blocks of a few kilobytes, an hour of it in a few hundred megabytes: the file is
// written in pieces of this size rather than of the system's default (a page).
constexpr size_t kWriteBuffer = size_t(64) << 10;

// A forked child holds copies of the parent's open files' streams, with what their buffers have not
// yet written: its exit() would write that into the parent's files a second time, at the offset
// both processes share. The child empties its copies' buffers at the fork.
class OpenStreams {
 public:
  // Never destroyed: a file may be closed by an exit handler after the statics are gone.
  static OpenStreams& instance() {
    static OpenStreams& streams = *new OpenStreams;
    return streams;
  }
  void add(std::FILE* stream) {
    std::lock_guard lock(mutex_);
    streams_.insert(stream);
  }
  void remove(std::FILE* stream) {
    std::lock_guard lock(mutex_);
    streams_.erase(stream);
  }

 private:
  OpenStreams() {
    ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                     [] { instance().forgetBuffersInChild(); });
  }
  void forgetBuffersInChild() {
    for (std::FILE* stream : streams_) __fpurge(stream);
    mutex_.unlock();
  }

  std::mutex mutex_;
  std::set<std::FILE*> streams_;
};

}  // namespace

FileWavSink::~FileWavSink() {
  close();
}

bool FileWavSink::open(const std::filesystem::path& file) {
  close();
  file_ = std::fopen(file.c_str(), "w+be");
  size_ = 0;
  atEnd_ = true;
  if (!file_) return false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kWriteBuffer);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
  OpenStreams::instance().add(file_);
  return true;
}

bool FileWavSink::append(std::span<const uint8_t> bytes) {
  if (!file_) return false;
  if (!atEnd_ && ::fseeko(file_, off_t(size_), SEEK_SET) != 0) return false;
  atEnd_ = true;
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
  size_ += written;
  return written == bytes.size();
}

bool FileWavSink::overwrite(uint64_t offset, std::span<const uint8_t> bytes) {
  if (!file_ || offset + bytes.size() > size_) return false;
  atEnd_ = false;
  return ::fseeko(file_, off_t(offset), SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

// From the end backwards, so no byte is overwritten before it has moved.
bool FileWavSink::shiftTail(uint64_t offset, uint64_t by) {
  if (!file_ || offset > size_) return false;
  atEnd_ = false;
  std::vector<uint8_t> block(size_t(std::min(kShiftBlock, size_ - offset)));
  for (uint64_t end = size_; end > offset;) {
    const uint64_t length = std::min<uint64_t>(block.size(), end - offset);
    const uint64_t start = end - length;
    if (::fseeko(file_, off_t(start), SEEK_SET) != 0 ||
        std::fread(block.data(), 1, length, file_) != length ||
        ::fseeko(file_, off_t(start + by), SEEK_SET) != 0 ||
        std::fwrite(block.data(), 1, length, file_) != length)
      return false;
    end = start;
  }
  size_ += by;
  return true;
}

bool FileWavSink::flush() {
  return file_ && std::fflush(file_) == 0;
}

std::optional<uint64_t> FileWavSink::keepWritten(uint64_t atMost) {
  if (!file_) return std::nullopt;
  // What the stream still holds would otherwise be tried again, and perhaps half written, at close.
  __fpurge(file_);
  struct stat status {};
  const int fd = ::fileno(file_);
  if (::fstat(fd, &status) != 0) return std::nullopt;
  const uint64_t kept = std::min(uint64_t(status.st_size), atMost);
  if (::ftruncate(fd, off_t(kept)) != 0) return std::nullopt;
  size_ = kept;
  atEnd_ = false;
  return kept;
}

bool FileWavSink::close() {
  if (!file_) return true;
  OpenStreams::instance().remove(file_);
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace audio
