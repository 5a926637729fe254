/*
 * Rectangle helpers for QuickDraw-style Rects stored as top, left, bottom, right. A rect is empty
 * when bottom <= top or right <= left, and, as ptInRect shows, its right and bottom edges are
 * exclusive.
 */
#include <algorithm>

#include "quicktime/quickdraw.h"

namespace qt {

void macSetRect(Rect* rect, short left, short top, short right, short bottom) {
  // Arguments arrive left, top, right, bottom but are stored top, left, bottom, right.
  if (rect) *rect = {top, left, bottom, right};
}

void offsetRect(Rect* rect, short dh, short dv) {
  if (!rect) return;
  // Each sum is cast back to 16 bits.
  rect->left = std::int16_t(rect->left + dh);
  rect->right = std::int16_t(rect->right + dh);
  rect->top = std::int16_t(rect->top + dv);
  rect->bottom = std::int16_t(rect->bottom + dv);
}

void insetRect(Rect* rect, short dh, short dv) {
  if (!rect) return;
  *rect = {std::int16_t(rect->top + dv), std::int16_t(rect->left + dh), std::int16_t(rect->bottom - dv),
           std::int16_t(rect->right - dh)};
  // An inset larger than half the size collapses the rect to all zeros; a negative inset grows it.
  if (emptyRect(rect)) *rect = {0, 0, 0, 0};
}

bool emptyRect(const Rect* rect) {
  return !rect || rect->bottom <= rect->top || rect->right <= rect->left;
}

bool sectRect(const Rect* a, const Rect* b, Rect* out) {
  // a and b must both be non-null, since both are read directly.
  Rect common{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
              std::min(a->right, b->right)};
  const bool meet = !emptyRect(&common);
  if (out) *out = meet ? common : Rect{0, 0, 0, 0};
  return meet;
}

void unionRect(const Rect* a, const Rect* b, Rect* out) {
  // An empty rect adds nothing to a union; when both are empty, the result is b.
  if (emptyRect(a)) {
    *out = *b;
  } else if (emptyRect(b)) {
    *out = *a;
  } else {
    *out = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
            std::max(a->right, b->right)};
  }
}

bool ptInRect(Point point, const Rect* rect) {
  return rect && point.h >= rect->left && point.h < rect->right && point.v >= rect->top &&
         point.v < rect->bottom;
}

}  // namespace qt
