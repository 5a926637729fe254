/*
 * Implements the file and memory streams that voices write sound to and read it from. Every method
 * holds the stream's mutex for its whole body. A file stream either writes a PCM WAV through its
 * writer or reads the data chunk of an existing PCM WAV. A memory stream keeps its bytes in a
 * vector with a cursor: writes overwrite what lies past the cursor, then extend the vector.
 */
#include "sapi/stream.h"

#include <algorithm>
#include <cstring>

#include "core/descriptor_floor.h"

namespace sapi {

std::optional<audio::WaveFormat> SpBaseStream::waveFormat() const {
  std::lock_guard lock(mutex_);
  return audio::pcmFormat(int(Format.Type));
}

SpFileStream::~SpFileStream() {
  Close();
}

bool SpFileStream::Open(const QString& path, long mode, bool) {
  // Close takes the same non-recursive mutex itself, so it must run before the lock below is
  // taken.
  Close();
  std::lock_guard lock(mutex_);
  const std::string file = path.toStdString();
  if (mode == SSFMCreateForWrite || mode == SSFMCreate) {
    // Writing needs Format.Type to name a PCM format; otherwise Open fails and nothing is opened.
    auto format = audio::pcmFormat(int(Format.Type));
    writeFailed_ = false;
    return format && writer_.open(file, *format);
  }
  if (mode != SSFMOpenForRead) return false;  // the voices never update a file in place
  auto info = audio::readWavHeader(file);
  if (!info || info->formatTag != audio::kWaveFormatPcm) return false;
  readFile_ = core::openFileAboveStandardStreams(file, "rb");
  if (!readFile_) return false;
  readInfo_ = *info;
  readPos_ = 0;
  // The stream's format type follows the file, so later format queries describe what is read.
  Format.Type = audio::pcmFormatType(info->format);
  return true;
}

bool SpFileStream::Close() {
  std::lock_guard lock(mutex_);
  // Reports false when the writer could not finish or any write was refused while the file was
  // open.
  const bool whole = writer_.close() && !writeFailed_;
  writeFailed_ = false;
  if (readFile_) std::fclose(readFile_);
  readFile_ = nullptr;
  return whole;
}

bool SpFileStream::writeFailed() const {
  std::lock_guard lock(mutex_);
  return writeFailed_;
}

bool SpFileStream::isOpen() const {
  std::lock_guard lock(mutex_);
  return readFile_ || writer_.isOpen();
}

long SpFileStream::Write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (writer_.write(bytes)) return long(bytes.size());
  // A refused write counts as a failure only while a file is open. Writing to a closed stream just
  // returns 0.
  if (writer_.isOpen()) writeFailed_ = true;
  return 0;
}

long SpFileStream::Read(std::span<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (!readFile_ || readPos_ >= readInfo_.dataSize) return 0;
  size_t n = size_t(std::min<uint64_t>(bytes.size(), readInfo_.dataSize - readPos_));
  // Each read seeks to dataOffset + readPos_, so Seek only has to move readPos_. A short fread
  // shrinks n, and only that many bytes advance the position.
  if (std::fseek(readFile_, long(readInfo_.dataOffset + readPos_), SEEK_SET) != 0) return 0;
  n = std::fread(bytes.data(), 1, n, readFile_);
  readPos_ += n;
  return long(n);
}

int64_t SpFileStream::Seek(int64_t position, long origin) {
  std::lock_guard lock(mutex_);
  const int64_t size = readFile_ ? int64_t(readInfo_.dataSize) : int64_t(writer_.dataSize());
  int64_t base = origin == SSSPTRelativeToCurrentPosition ? int64_t(readPos_)
                 : origin == SSSPTRelativeToEnd           ? size
                                                          : 0;
  // The target is clamped to the data size: with 1000 bytes, Seek(-50, end) gives 950 and
  // Seek(2000, start) gives 1000. While writing, only this value is returned; the writer does not
  // move.
  int64_t target = std::clamp<int64_t>(base + position, 0, size);
  if (readFile_) readPos_ = uint64_t(target);
  return target;
}

std::optional<audio::WaveFormat> SpFileStream::waveFormat() const {
  std::lock_guard lock(mutex_);
  if (readFile_) return readInfo_.format;
  if (writer_.isOpen()) return writer_.format();
  return audio::pcmFormat(int(Format.Type));
}

long SpMemoryStream::Write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // Keeps data_.size() - pos_ below from wrapping around as an unsigned value.
  if (pos_ > data_.size()) pos_ = data_.size();
  size_t overlap = std::min(bytes.size(), data_.size() - pos_);
  // An empty stream's data() may be null, and memcpy from or to null is undefined even for 0 bytes.
  if (overlap > 0) std::memcpy(data_.data() + pos_, bytes.data(), overlap);
  // With 10 bytes and pos_ 8, writing 5 overwrites bytes 8 and 9 and appends 3, leaving 13 bytes
  // and pos_ 13.
  data_.insert(data_.end(), bytes.begin() + long(overlap), bytes.end());
  pos_ += bytes.size();
  return long(bytes.size());
}

long SpMemoryStream::Read(std::span<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  size_t n = pos_ < data_.size() ? std::min(bytes.size(), data_.size() - pos_) : 0;
  if (n > 0) std::memcpy(bytes.data(), data_.data() + pos_, n);
  pos_ += n;
  return long(n);
}

int64_t SpMemoryStream::Seek(int64_t position, long origin) {
  std::lock_guard lock(mutex_);
  int64_t base = origin == SSSPTRelativeToCurrentPosition ? int64_t(pos_)
                 : origin == SSSPTRelativeToEnd           ? int64_t(data_.size())
                                                          : 0;
  pos_ = size_t(std::clamp<int64_t>(base + position, 0, int64_t(data_.size())));
  return int64_t(pos_);
}

std::vector<uint8_t> SpMemoryStream::GetData() const {
  std::lock_guard lock(mutex_);
  // Hands out a copy taken under the lock.
  return data_;
}

void SpMemoryStream::SetData(std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  data_ = std::move(bytes);
  // New data is read from its start.
  pos_ = 0;
}

}  // namespace sapi
