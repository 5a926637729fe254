// Decoded frames in the movie layer's pixel formats (BGRA or x1555), through libswscale.
//
// libswscale's SIMD code writes whole blocks of pixels, past the end of a row whose width is not a
// multiple of its block, and leaves the last columns undrawn when a row has no room for a whole
// block. It therefore converts into rows padded and aligned as it needs them; the caller copies the
// picture's own width out. A canary after the rows stops the program before a conversion that ran
// past them corrupts anything else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace qt {

class PictureConversion {
 public:
  PictureConversion() = default;
  ~PictureConversion();
  PictureConversion(const PictureConversion&) = delete;
  PictureConversion& operator=(const PictureConversion&) = delete;

  // Converts `frame` to `width` x `height` pixels of `depth` bits (16 or 32) with point sampling,
  // in the colour matrix and range the stream declares. False when it cannot.
  bool convert(const AVFrame& frame, int width, int height, int depth);
  const uint8_t* row(int y) const { return pixels_ + std::ptrdiff_t(y) * rowBytes_; }
  int rowBytes() const { return rowBytes_; }

 private:
  bool reserve(int width, int height, int bytesPerPixel);
  void checkCanary() const;

  SwsContext* scaler_ = nullptr;
  uint8_t* pixels_ = nullptr;
  std::size_t capacity_ = 0;  // bytes before the canary
  int rowBytes_ = 0;
  std::array<int, 6> shape_{};        // the scaler's sizes and formats
  int colorspace_ = -1, range_ = -1;  // what the scaler was last set to
};

}  // namespace qt
