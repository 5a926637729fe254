// Where a WavWriter's bytes go: a file, or in tests a stand-in that need not hold gigabytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace audio {

class WavSink {
 public:
  virtual ~WavSink() = default;
  // Adds bytes at the end.
  virtual bool append(std::span<const uint8_t> bytes) = 0;
  // Replaces bytes already written, from `offset` on.
  virtual bool overwrite(uint64_t offset, std::span<const uint8_t> bytes) = 0;
  // Moves everything from `offset` to the end `by` bytes further on; the bytes in between are then
  // the caller's to overwrite.
  virtual bool shiftTail(uint64_t offset, uint64_t by) = 0;
  // Hands what was written to the system, so another reader sees it.
  virtual bool flush() = 0;
  // Flushes and lets go; false when anything written could not be kept.
  virtual bool close() = 0;
  // After a failed write: forgets what is still waiting to be written and cuts the file to what it
  // really holds, but to no more than `atMost` bytes. Returns the size it is left with, or nullopt
  // when that cannot be told.
  virtual std::optional<uint64_t> keepWritten(uint64_t atMost) {
    (void)atMost;
    return std::nullopt;
  }
};

// A file, created or replaced by open().
class FileWavSink : public WavSink {
 public:
  ~FileWavSink() override;
  bool open(const std::filesystem::path& file);
  bool append(std::span<const uint8_t> bytes) override;
  bool overwrite(uint64_t offset, std::span<const uint8_t> bytes) override;
  bool shiftTail(uint64_t offset, uint64_t by) override;
  bool flush() override;
  bool close() override;
  std::optional<uint64_t> keepWritten(uint64_t atMost) override;

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the file's, until it is closed
  uint64_t size_ = 0;
  bool atEnd_ = true;  // the stream's position is the end, where appends go
};

}  // namespace audio
