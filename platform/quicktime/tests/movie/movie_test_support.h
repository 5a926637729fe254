// Helpers shared by the movie layer's tests: where the test movies are, opening one, and PNG
// golden files (QTML_UPDATE_GOLDEN=1 rewrites them).
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "quicktime/movie.h"

namespace qt::testing {

inline std::string mediaPath(const std::string& name) {
  return std::string(QTML_TEST_MEDIA) + "/" + name;
}
inline std::unique_ptr<Movie> openTestMovie(const std::string& name) {
  return Movie::openFile(mediaPath(name));
}

// A 32-bit pixel buffer of the given size, cleared to black.
struct PixelBuffer {
  PixelBuffer(int width, int height, int depth = 32);
  PixelTarget target();
  QImage image() const;  // as RGB32
  std::vector<uint8_t> bytes;
  int width, height, depth, rowBytes;
};

// Compares `image` with the golden PNG `name`; writes it instead when QTML_UPDATE_GOLDEN is set.
// Returns the mean absolute difference per channel (0 for an exact match), or -1 when missing.
double compareWithGolden(const QImage& image, const std::string& name);
// Mean absolute difference per colour channel; -1 when the sizes differ.
double meanDifference(const QImage& image, const QImage& reference);
// Peak signal-to-noise ratio in dB of the colour channels over the pixels `counted` picks (all when
// empty); 99 when they are equal, 0 when the sizes differ.
double psnr(const QImage& image, const QImage& reference,
            const std::function<bool(int x, int y)>& counted = {});

}  // namespace qt::testing
