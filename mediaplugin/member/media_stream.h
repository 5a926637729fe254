// A typed layer over a host stream for stored member data: 32- and 16-bit integers in a chosen
// byte order, fixed doubles (whole part and ten-thousandths) and length-prefixed short texts.
// One object per read or write pass; calls chain.
#pragma once

#include <cstdint>
#include <string>

#include <host/modlet_abi.h>

namespace cinebox {

class MediaStream {
 public:
  // With `reverseBytes` integers are stored most significant byte first.
  MediaStream(modlet::HostStream* stream, bool reverseBytes);
  ~MediaStream();
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

  MediaStream& writeInt32(std::int32_t value);
  MediaStream& readInt32(std::int32_t& value);
  MediaStream& writeInt16(std::int16_t value);
  MediaStream& readInt16(std::int16_t& value);
  // Whole part and fraction are each cut to the 32-bit range.
  MediaStream& writeFixedDouble(double value);
  MediaStream& readFixedDouble(double& value);
  // At most 255 characters are consumed; the rest of a longer text stays in the stream. A
  // negative stored length reads as empty.
  MediaStream& readShortText(std::string& text);

  // The first failing read or write of this pass (0 while none failed). A failed read leaves its
  // destination as it was.
  modlet::Result firstError() const { return firstError_; }

 private:
  bool read(void* buffer, std::uint32_t count);
  void write(const void* buffer, std::uint32_t count);

  modlet::HostStream* stream_;
  bool reverseBytes_;
  modlet::Result firstError_ = modlet::kOk;
};

}  // namespace cinebox
