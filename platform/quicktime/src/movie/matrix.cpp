/*
 * Converts MatrixRecord values between fixed point and doubles so that 3x3 picture transforms can
 * be composed. Columns 0 and 1 hold 16.16 values and column 2 holds 2.30 values. Each operation
 * converts to doubles, multiplies, and converts back with rounding and saturation. Points are row
 * vectors multiplied on the left, so the translation sits in row 2 and applying M and then N is
 * the product M·N.
 */
#include "quicktime/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qt {
namespace {

using Real = std::array<std::array<double, 3>, 3>;

Real toReal(const MatrixRecord& matrix) {
  Real r{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      r[row][col] = matrix.m[row][col] / (col == 2 ? double(1 << 30) : 65536.0);
  return r;
}

Fixed clampToFixed(double value, double unit) {
  double scaled = std::round(value * unit);
  // Rounds to the nearest unit and saturates at the int32 limits. 1.5 in a 16.16 column becomes
  // 98304, and 40000.0 becomes INT32_MAX.
  return Fixed(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

MatrixRecord fromReal(const Real& r) {
  MatrixRecord matrix;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      matrix.m[row][col] = clampToFixed(r[row][col], col == 2 ? double(1 << 30) : 65536.0);
  return matrix;
}

Real multiply(const Real& a, const Real& b) {
  Real r{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      for (int k = 0; k < 3; ++k) r[row][col] += a[row][k] * b[k][col];
  return r;
}

Real translation(double dh, double dv) {
  return Real{{{1, 0, 0}, {0, 1, 0}, {dh, dv, 1}}};
}

void applyAbout(MatrixRecord& matrix, const Real& transform, Fixed aboutH, Fixed aboutV) {
  double h = fix2X(aboutH), v = fix2X(aboutV);
  // Moves the pivot to the origin, applies transform, then moves it back. Putting the current
  // matrix on the left makes this step happen after the transforms already in it.
  Real about = multiply(multiply(translation(-h, -v), transform), translation(h, v));
  matrix = fromReal(multiply(toReal(matrix), about));
}

}  // namespace

MatrixRecord identityMatrix() {
  MatrixRecord matrix;
  matrix.m[0][0] = kFixed1;
  matrix.m[1][1] = kFixed1;
  matrix.m[2][2] = 1 << 30;
  return matrix;
}

bool isIdentity(const MatrixRecord& matrix) {
  return matrix == identityMatrix();
}

void translateMatrix(MatrixRecord& matrix, Fixed dh, Fixed dv) {
  matrix = fromReal(multiply(toReal(matrix), translation(fix2X(dh), fix2X(dv))));
}

void scaleMatrix(MatrixRecord& matrix, Fixed sh, Fixed sv, Fixed aboutH, Fixed aboutV) {
  applyAbout(matrix, Real{{{fix2X(sh), 0, 0}, {0, fix2X(sv), 0}, {0, 0, 1}}}, aboutH, aboutV);
}

void rotateMatrix(MatrixRecord& matrix, Fixed degrees, Fixed aboutH, Fixed aboutV) {
  double radians = fix2X(degrees) * std::numbers::pi / 180.0;
  double c = std::cos(radians), s = std::sin(radians);
  // With row vectors, the point (1,0) maps to (c,s).
  applyAbout(matrix, Real{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}, aboutH, aboutV);
}

bool turnsOrMirrors(const MatrixRecord& matrix) {
  // Only the 2x2 part is tested, so values in the perspective column alone count as neither a turn
  // nor a mirror.
  return matrix.m[0][1] != 0 || matrix.m[1][0] != 0 || matrix.m[0][0] < 0 || matrix.m[1][1] < 0;
}

MatrixRecord concatMatrix(const MatrixRecord& a, const MatrixRecord& b) {
  return fromReal(multiply(toReal(a), toReal(b)));
}

void transformPoint(const MatrixRecord& matrix, double& h, double& v) {
  Real r = toReal(matrix);
  double x = h * r[0][0] + v * r[1][0] + r[2][0];
  double y = h * r[0][1] + v * r[1][1] + r[2][1];
  double w = h * r[0][2] + v * r[1][2] + r[2][2];
  // A w of 0 would divide by zero and a w of 1 needs no division, so both leave x and y as
  // computed.
  if (w != 0 && w != 1) {
    x /= w;
    y /= w;
  }
  h = x;
  v = y;
}

Rect transformRect(const MatrixRecord& matrix, const Rect& rect) {
  // The result is the bounding box of the four transformed corners.
  double xs[4] = {double(rect.left), double(rect.right), double(rect.left), double(rect.right)};
  double ys[4] = {double(rect.top), double(rect.top), double(rect.bottom), double(rect.bottom)};
  for (int i = 0; i < 4; ++i) transformPoint(matrix, xs[i], ys[i]);
  auto clamp16 = [](double value) { return int16_t(std::clamp(value, -32768.0, 32767.0)); };
  // Tiny errors from the fixed-point round trip must not grow the box by a pixel.
  auto down = [&](double value) { return clamp16(std::floor(value + 1e-6)); };
  auto up = [&](double value) { return clamp16(std::ceil(value - 1e-6)); };
  // Rect takes top, left, bottom, right, and each edge is clamped to the int16 range.
  return Rect{down(*std::min_element(ys, ys + 4)), down(*std::min_element(xs, xs + 4)),
              up(*std::max_element(ys, ys + 4)), up(*std::max_element(xs, xs + 4))};
}

}  // namespace qt
