/*
 * Implements MediaStream on top of the host stream's ops table: the constructor takes a counted
 * reference and the destructor gives it back. Each read and write goes through one private helper,
 * which keeps only the first non-ok result in firstError_. The typed calls build on those helpers.
 * Integers are byte-swapped when asked, a fixed double is two int32 values, and a short text is an
 * int32 length followed by its bytes.
 */
#include "member/media_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cinebox {

namespace {

// Longest text readShortText consumes; its buffer is one byte larger for the terminator.
constexpr std::int32_t kLongestShortText = 255;
// The fraction is stored in ten-thousandths: 2.75 is stored as whole 2 and fraction 7500, and
// -1.25 as -1 and -2500, which reads back as -2500 * 0.0001 + -1 = -1.25.
constexpr double kFractionScale = 10000.0;

// x truncated toward zero and held within the 32-bit range (0 for not-a-number).
std::int32_t truncatedInt32(double x) {
  // Checked before converting, because turning NaN or an out-of-range double into an int is
  // undefined behaviour.
  if (std::isnan(x)) return 0;
  const double t = std::trunc(x);
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return std::int32_t(t);
}

template <typename T>
T reversed(T value) {
  // Reverses the bytes of the local copy, so 0x11223344 becomes 0x44332211.
  auto* bytes = reinterpret_cast<std::uint8_t*>(&value);
  std::reverse(bytes, bytes + sizeof(T));
  return value;
}

}  // namespace

MediaStream::MediaStream(modlet::HostStream* stream, bool reverseBytes)
    : stream_(stream), reverseBytes_(reverseBytes) {
  if (stream_) stream_->ops->addRef(stream_);
}

MediaStream::~MediaStream() {
  if (stream_) stream_->ops->release(stream_);
}

bool MediaStream::read(void* buffer, std::uint32_t count) {
  const modlet::Result r =
      stream_ ? stream_->ops->read(stream_, buffer, count, nullptr) : modlet::kBadArgument;
  // Later failures do not overwrite the first one, and later calls still go to the host.
  if (r != modlet::kOk && firstError_ == modlet::kOk) firstError_ = r;
  return r == modlet::kOk;
}

void MediaStream::write(const void* buffer, std::uint32_t count) {
  const modlet::Result r =
      stream_ ? stream_->ops->write(stream_, buffer, count, nullptr) : modlet::kBadArgument;
  if (r != modlet::kOk && firstError_ == modlet::kOk) firstError_ = r;
}

MediaStream& MediaStream::writeInt32(std::int32_t value) {
  if (reverseBytes_) value = reversed(value);
  write(&value, sizeof value);
  return *this;
}

MediaStream& MediaStream::readInt32(std::int32_t& value) {
  std::int32_t stored;
  // The destination is assigned only when the read succeeded.
  if (read(&stored, sizeof stored)) value = reverseBytes_ ? reversed(stored) : stored;
  return *this;
}

MediaStream& MediaStream::writeInt16(std::int16_t value) {
  if (reverseBytes_) value = reversed(value);
  write(&value, sizeof value);
  return *this;
}

MediaStream& MediaStream::readInt16(std::int16_t& value) {
  std::int16_t stored;
  if (read(&stored, sizeof stored)) value = reverseBytes_ ? reversed(stored) : stored;
  return *this;
}

MediaStream& MediaStream::writeFixedDouble(double value) {
  const std::int32_t whole = truncatedInt32(value);
  // The fraction of the value itself, so a whole part cut to the range does not spill into it.
  const std::int32_t fraction = truncatedInt32((value - std::trunc(value)) * kFractionScale);
  return writeInt32(whole).writeInt32(fraction);
}

MediaStream& MediaStream::readFixedDouble(double& value) {
  std::int32_t whole = 0, fraction = 0;
  // If firstError_ changes during these two reads, one of them failed and `value` keeps its old
  // contents.
  const modlet::Result before = firstError_;
  readInt32(whole).readInt32(fraction);
  if (firstError_ == before) value = fraction * 0.0001 + whole;
  return *this;
}

MediaStream& MediaStream::readShortText(std::string& text) {
  std::int32_t length = 0;
  if (!read(&length, sizeof length)) return *this;
  if (reverseBytes_) length = reversed(length);
  // A negative length becomes 0 and anything above 255 becomes 255, so the buffer cannot overrun.
  length = std::clamp(length, 0, kLongestShortText);
  char buffer[kLongestShortText + 1];
  std::memset(buffer, 0, sizeof buffer);
  std::uint32_t got = 0;
  // Reached only after the length read succeeded, which needs a non-null stream. The host's result
  // is ignored here; only a short byte count is recorded, as kBadArgument.
  stream_->ops->read(stream_, buffer, std::uint32_t(length), &got);
  if (got != std::uint32_t(length) && firstError_ == modlet::kOk) firstError_ = modlet::kBadArgument;
  buffer[got] = '\0';
  text = buffer;
  return *this;
}

}  // namespace cinebox
