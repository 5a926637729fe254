// Movie and track matrices: 3 x 3, the first two columns 16.16 fixed, the last 2.30 fixed, as
// movie files store them. Points transform as row vectors: [x y 1] * m.
#pragma once

#include <array>
#include <cstdint>

#include "quicktime/movie_types.h"

namespace qt {

struct MatrixRecord {
  std::array<std::array<Fixed, 3>, 3> m{};
  friend bool operator==(const MatrixRecord&, const MatrixRecord&) = default;
};

MatrixRecord identityMatrix();
bool isIdentity(const MatrixRecord& matrix);
// True when the matrix turns or mirrors what it maps, so that no plain scaling onto a box draws it.
bool turnsOrMirrors(const MatrixRecord& matrix);
void translateMatrix(MatrixRecord& matrix, Fixed dh, Fixed dv);
// Scales about the point (aboutH, aboutV).
void scaleMatrix(MatrixRecord& matrix, Fixed sh, Fixed sv, Fixed aboutH, Fixed aboutV);
// Rotates by `degrees` (clockwise on the screen) about the point (aboutH, aboutV).
void rotateMatrix(MatrixRecord& matrix, Fixed degrees, Fixed aboutH, Fixed aboutV);
// a * b: first a, then b.
MatrixRecord concatMatrix(const MatrixRecord& a, const MatrixRecord& b);
void transformPoint(const MatrixRecord& matrix, double& h, double& v);
// The bounding box of `rect` after the transform, rounded outward to whole pixels.
Rect transformRect(const MatrixRecord& matrix, const Rect& rect);

}  // namespace qt
