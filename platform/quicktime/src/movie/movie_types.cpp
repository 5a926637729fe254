#include "quicktime/movie_types.h"

#include <algorithm>

namespace qtml {
namespace {

Fixed saturate(int64_t value) { return Fixed(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

std::string fourCCText(FourCC code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

Fixed fixedDivide(Fixed numerator, Fixed denominator) {
  if (denominator == 0) return numerator >= 0 ? INT32_MAX : INT32_MIN;
  return saturate((int64_t(numerator) << 16) / denominator);
}

Fixed fixedMultiply(Fixed a, Fixed b) { return saturate((int64_t(a) * b) >> 16); }

QRect intersect(const QRect& a, const QRect& b) {
  QRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
  return r.empty() ? QRect{} : r;
}

}  // namespace qtml
