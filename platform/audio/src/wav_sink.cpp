#include "audio/wav_sink.h"

#include <pthread.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "core/descriptor_floor.h"

namespace audio {
namespace {

// The piece moved at a time when the data moves to make room for a longer header.
constexpr uint64_t kShiftBlock = 1 << 20;

// Sound comes in blocks of a few kilobytes, an hour of it in a few hundred megabytes: the file is
// written in pieces of this size rather than of the system's default (a page).
constexpr size_t kWriteBuffer = size_t(64) << 10;

// A forked child holds copies of the parent's open files' streams, with what their buffers have not
// yet written: its exit() would write that into the parent's files a second time, at the offset
// both processes share. The child empties its copies' buffers at the fork. The streams are kept in
// slots that need no lock, so the fork takes none (a lock here would meet the other libraries' fork
// locks in both orders); a stream that finds no free slot is written unbuffered instead.
class OpenStreams {
 public:
  // Never destroyed: a file may be closed by an exit handler after the statics are gone.
  static OpenStreams& instance() {
    static OpenStreams& streams = *new OpenStreams;
    return streams;
  }
  bool add(std::FILE* stream) {
    for (auto& slot : slots_) {
      std::FILE* empty = nullptr;
      if (slot.compare_exchange_strong(empty, stream)) return true;
    }
    return false;
  }
  void remove(std::FILE* stream) {
    for (auto& slot : slots_) {
      std::FILE* held = stream;
      if (slot.compare_exchange_strong(held, nullptr)) return;
    }
  }

 private:
  OpenStreams() { ::pthread_atfork(nullptr, nullptr, [] { instance().forgetBuffersInChild(); }); }
  void forgetBuffersInChild() {
    for (auto& slot : slots_)
      if (std::FILE* stream = slot.load()) __fpurge(stream);
  }

  std::array<std::atomic<std::FILE*>, 256> slots_{};
};

}  // namespace

FileWavSink::~FileWavSink() {
  close();
}

bool FileWavSink::open(const std::filesystem::path& file) {
  close();
  file_ = core::openFileAboveStandardStreams(file, "w+b");
  size_ = 0;
  atEnd_ = true;
  if (!file_) return false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kWriteBuffer);
  if (OpenStreams::instance().add(file_))
    std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
  else
    std::setvbuf(file_, nullptr, _IONBF, 0);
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
  // Flushed while still listed: a fork after that finds nothing left to write twice.
  const bool flushed = std::fflush(file_) == 0;
  OpenStreams::instance().remove(file_);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace audio
