// Frames drawn through a matrix that turns them (a rotated track, a sprite's rotation): each target
// pixel is mapped back into the frame; quarter turns copy pixels exactly, other angles blend the
// four nearest (bilinear).
extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

#include "picture_conversion.h"
#include "quicktime/fixed_math.h"
#include "quicktime/frame_decoder.h"
#include "quicktime/matrix.h"
#include "quicktime/region.h"

namespace qt {
namespace {

// The matrix as x' = a x + c y + e, y' = b x + d y + f, and its inverse.
struct Affine {
  double a, b, c, d, e, f;
  // Maps the origin and the two unit points. The origin gives the translation e and f, and each
  // unit point minus the origin gives a column: (1,0) gives a and b, and (0,1) gives c and d.
  static Affine of(const MatrixRecord& matrix) {
    double ox = 0, oy = 0, xx = 1, xy = 0, yx = 0, yy = 1;
    transformPoint(matrix, ox, oy);
    transformPoint(matrix, xx, xy);
    transformPoint(matrix, yx, yy);
    return {xx - ox, xy - oy, yx - ox, yy - oy, ox, oy};
  }
  double determinant() const { return a * d - b * c; }
  Affine inverse() const {
    const double det = determinant();
    // The usual 2×2 inverse with the translation carried back. The caller ensures the determinant
    // is not near zero.
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
  bool quarterTurn() const {
    auto unit = [](double v) { return std::abs(std::abs(v) - 1) < 1e-4; };
    auto zero = [](double v) { return std::abs(v) < 1e-4; };
    // Also accepts mirror images and unit scales, not only turns. Any axis-aligned unit map sends
    // pixel centers onto pixel centers.
    return (zero(b) && zero(c) && unit(a) && unit(d)) || (zero(a) && zero(d) && unit(b) && unit(c));
  }
};

uint32_t blend(const uint8_t* frame, int rowBytes, int width, int height, double u, double v) {
  // Shifting by half a pixel puts pixel centers on whole numbers. For example, u = 1.0 becomes
  // 0.5, so x0 = 0 and fx = 0.5, an even mix of columns 0 and 1.
  u -= 0.5, v -= 0.5;
  const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
  const double fx = u - x0, fy = v - y0;
  auto at = [&](int x, int y, int channel) {
    // Coordinates past an edge repeat the edge pixel instead of reading outside the frame.
    x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
    return double(frame[size_t(y) * rowBytes + size_t(x) * 4 + channel]);
  };
  uint32_t pixel = 0;
  for (int channel = 0; channel < 4; ++channel) {
    const double top = at(x0, y0, channel) * (1 - fx) + at(x0 + 1, y0, channel) * fx;
    const double bottom = at(x0, y0 + 1, channel) * (1 - fx) + at(x0 + 1, y0 + 1, channel) * fx;
    // Channel n goes to bits 8n to 8n+7, rounded to the nearest integer.
    pixel |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << (8 * channel);
  }
  return pixel;
}

}  // namespace

bool FrameDecoder::drawTransformed(const AVFrame& frame, const PixelTarget& target, int width, int height,
                                   const MatrixRecord& trackToTarget, const Region* clip) {
  if (!target.valid() || frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) return false;
  // Frame pixels to the track's size first.
  MatrixRecord matrix = identityMatrix();
  // Scales frame pixels to the track's size: a 320-wide frame in a 640-wide track scales by 2.0.
  scaleMatrix(matrix, fixDiv(width, frame.width), fixDiv(height, frame.height), 0, 0);
  matrix = concatMatrix(matrix, trackToTarget);
  const Affine forward = Affine::of(matrix);
  // A near-singular matrix squeezes the frame to a line or a point, so nothing is drawn and no
  // inverse is taken.
  if (std::abs(forward.determinant()) < 1e-9) return false;
  const Affine back = forward.inverse();
  // blend reads and writes 4 bytes a pixel, so any depth other than 32 copies the nearest pixel
  // instead.
  const bool exact = forward.quarterTurn() || target.depth != 32;
  // The frame in the target's pixel format at its own size.
  const int bytesPerPixel = target.depth / 8;
  // One conversion buffer is kept per thread and reused. pixels stays valid only until the next
  // conversion on that thread.
  static thread_local PictureConversion converted;
  if (!converted.convert(frame, frame.width, frame.height, target.depth)) return false;
  const int rowBytes = converted.rowBytes();
  const uint8_t* pixels = converted.row(0);

  const Rect whole{0, 0, int16_t(frame.height), int16_t(frame.width)};
  // Only target pixels inside both the frame's transformed bounds and the target are visited.
  const Rect area =
      commonRect(transformRect(matrix, whole), Rect{0, 0, int16_t(target.height), int16_t(target.width)});
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* row = target.base + std::ptrdiff_t(y) * target.rowBytes;
    for (int x = area.left; x < area.right; ++x) {
      if (clip && !clip->contains(y, x)) continue;
      // Pixel centers are mapped back into the frame, not pixel corners.
      const double cx = x + 0.5, cy = y + 0.5;
      const double u = back.a * cx + back.c * cy + back.e, v = back.b * cx + back.d * cy + back.f;
      // Corners of the bounding box that lie outside a turned frame are left untouched.
      if (u < 0 || v < 0 || u >= frame.width || v >= frame.height) continue;
      uint8_t* to = row + size_t(x) * bytesPerPixel;
      if (exact) {
        // u and v are not negative here, so truncation picks the frame pixel that holds the mapped
        // center.
        const uint8_t* from = pixels + size_t(v) * rowBytes + size_t(u) * bytesPerPixel;
        std::copy_n(from, bytesPerPixel, to);
      } else {
        const uint32_t pixel = blend(pixels, rowBytes, frame.width, frame.height, u, v);
        std::copy_n(reinterpret_cast<const uint8_t*>(&pixel), 4, to);
      }
    }
  }
  return true;
}

}  // namespace qt
