/*
 * Implements the pixel buffer and image measures the movie tests share: a PixelBuffer owns zeroed
 * bytes that a movie draws into through the PixelTarget it hands out, and image() turns those
 * bytes into an RGB32 QImage. compareWithGolden may first rewrite the golden PNG, then scores the
 * picture with meanDifference, while psnr scores only the pixels a caller picks.
 */
#include "movie_test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qt::testing {

// Rows have no padding: a 160 x 120 buffer at depth 16 gets rowBytes 320 and 38400 bytes, all
// zero, which reads as black.
PixelBuffer::PixelBuffer(int w, int h, int d)
    : bytes(size_t(w) * h * (d / 8)), width(w), height(h), depth(d), rowBytes(w * (d / 8)) {}

PixelTarget PixelBuffer::target() {
  // The target points into `bytes`, so it is only good while this buffer lives.
  return PixelTarget{bytes.data(), rowBytes, width, height, depth};
}

QImage PixelBuffer::image() const {
  // copy() gives the image its own pixels so it outlives the buffer; the 16-bit path gets its own
  // through convertToFormat.
  if (depth == 32) return QImage(bytes.data(), width, height, rowBytes, QImage::Format_RGB32).copy();
  return QImage(bytes.data(), width, height, rowBytes, QImage::Format_RGB555)
      .convertToFormat(QImage::Format_RGB32);
}

double compareWithGolden(const QImage& image, const std::string& name) {
  std::string path = std::string(QTML_GOLDEN_DIR) + "/" + name;
  QImage actual = image.convertToFormat(QImage::Format_RGB32);
  // Saving before reading means an update run compares the picture with itself and scores 0.
  if (std::getenv("QTML_UPDATE_GOLDEN")) actual.save(QString::fromStdString(path));
  return meanDifference(actual, QImage(QString::fromStdString(path)));
}

double meanDifference(const QImage& image, const QImage& reference) {
  QImage actual = image.convertToFormat(QImage::Format_RGB32);
  // A missing golden file loads as a null image and also gives -1.
  if (reference.isNull() || reference.size() != actual.size()) return -1;
  QImage golden = reference.convertToFormat(QImage::Format_RGB32);
  double total = 0;
  for (int y = 0; y < actual.height(); ++y) {
    auto* a = reinterpret_cast<const uint8_t*>(actual.constScanLine(y));
    auto* b = reinterpret_cast<const uint8_t*>(golden.constScanLine(y));
    // The fourth byte of each RGB32 pixel is skipped, so the total is divided by width * height *
    // 3 channels.
    for (int x = 0; x < actual.width() * 4; ++x)
      if (x % 4 != 3) total += std::abs(int(a[x]) - int(b[x]));
  }
  return total / (double(actual.width()) * actual.height() * 3);
}

double psnr(const QImage& image, const QImage& reference, const std::function<bool(int x, int y)>& counted) {
  if (image.size() != reference.size()) return 0;
  double squares = 0, samples = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (counted && !counted(x, y)) continue;
      const QRgb p = image.pixel(x, y), q = reference.pixel(x, y);
      for (int shift : {0, 8, 16}) {
        const int d = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
        squares += d * d;
      }
      samples += 3;
    }
  if (samples == 0) return 0;
  // This is 10 log10(255² / mean squared error): a mean squared error of 1 gives about 48.1 dB,
  // and equal pictures give 99 rather than an infinite ratio.
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * samples / squares);
}

}  // namespace qt::testing
