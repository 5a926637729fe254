// Bounded big-endian reading of atom bodies: a read past the end yields zeros and marks the reader
// failed, so a parser checks `ok()` once after a run of reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "quicktime/movie_types.h"

namespace qt {

class BoxReader {
 public:
  explicit BoxReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  size_t position() const { return pos_; }
  std::span<const uint8_t> rest() const { return bytes_.subspan(pos_); }

  uint64_t readUnsigned(int byteCount) {
    if (!ok_ || remaining() < size_t(byteCount)) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) value = (value << 8) | bytes_[pos_++];
    return value;
  }
  uint8_t u8() { return uint8_t(readUnsigned(1)); }
  uint16_t u16() { return uint16_t(readUnsigned(2)); }
  uint32_t u32() { return uint32_t(readUnsigned(4)); }
  uint64_t u64() { return readUnsigned(8); }
  std::span<const uint8_t> take(size_t length) {
    if (!ok_ || remaining() < length) {
      ok_ = false;
      return {};
    }
    auto part = bytes_.subspan(pos_, length);
    pos_ += length;
    return part;
  }
  void skip(size_t length) { take(length); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Calls `visit(type, body)` for each child atom in `bytes`; false when a size is impossible or a
// visit fails. A size of 0 runs to the end of the parent; 1 means a 64-bit size follows. A few
// stray bytes at the end (the 32-bit terminator of old user data) are allowed.
bool forEachAtom(std::span<const uint8_t> bytes,
                 const std::function<bool(OSType type, std::span<const uint8_t> body)>& visit);

}  // namespace qt
