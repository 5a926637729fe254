/*
 * A region is a list of horizontal bands sorted top to bottom, each a half-open row range with
 * sorted spans of half-open column ranges. append() merges a band into the one before it when it
 * continues it with identical spans, so equal rows make one tall band. The boolean operators cut
 * both regions at every band edge, combine each strip's two span lists with a keep predicate, and
 * append the results, so equal adjacent strips coalesce again.
 */
#include "quicktime/region.h"

#include <algorithm>

namespace qt {
namespace {

// The first band whose bottom is past y holds y only when its top is at or above y; otherwise y
// lies in a gap or outside, and null means no spans.
const std::vector<Region::Span>* spansAt(const std::vector<Region::Band>& bands, int y) {
  auto it = std::upper_bound(bands.begin(), bands.end(), y,
                             [](int value, const Region::Band& band) { return value < band.bottom; });
  return it != bands.end() && it->top <= y ? &it->spans : nullptr;
}

// One row of a boolean combination: walks the edges of both span lists in order.
template <typename Keep>
std::vector<Region::Span> combineRow(const std::vector<Region::Span>* a, const std::vector<Region::Span>* b,
                                     Keep keep) {
  // Membership can change only at a span edge of either row, so it is constant between consecutive
  // edges and testing each interval's left end decides it. Example: a [0,4) and b [2,6) give edges
  // 0, 2, 4, 6, and for & only [2,4) is kept.
  std::vector<int> edges;
  for (auto* spans : {a, b})
    if (spans)
      for (auto& span : *spans) edges.insert(edges.end(), {span.left, span.right});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto inside = [](const std::vector<Region::Span>* spans, int x) {
    return spans &&
           std::any_of(spans->begin(), spans->end(), [x](auto& s) { return x >= s.left && x < s.right; });
  };
  std::vector<Region::Span> out;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    if (!keep(inside(a, edges[i]), inside(b, edges[i]))) continue;
    // Touching kept intervals merge into one span.
    if (!out.empty() && out.back().right == edges[i])
      out.back().right = edges[i + 1];
    else
      out.push_back({edges[i], edges[i + 1]});
  }
  return out;
}

}  // namespace

Region::Region(const Rect& rect) {
  if (!emptyRect(&rect)) bands_.push_back({rect.top, rect.bottom, {{rect.left, rect.right}}});
}

void Region::append(int top, int bottom, std::vector<Span> spans) {
  // Empty rows and empty ranges are not stored, so every band has at least one span, which
  // bounds() relies on.
  if (spans.empty() || bottom <= top) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans)
    bands_.back().bottom = bottom;
  else
    bands_.push_back({top, bottom, std::move(spans)});
}

Region Region::fromBitMap(const uint8_t* bits, int rowBytes, const Rect& bounds) {
  Region region;
  // Bits are one per pixel, most significant bit first; rows with fewer bits than the bounds are
  // wide give an empty region.
  if (!bits || emptyRect(&bounds) || rowBytes * 8 < rectWidth(bounds)) return region;
  for (int row = 0; row < rectHeight(bounds); ++row) {
    const uint8_t* line = bits + size_t(row) * rowBytes;
    std::vector<Span> spans;
    for (int x = 0; x < rectWidth(bounds); ++x) {
      if (!(line[x / 8] & (0x80 >> (x % 8)))) continue;
      int h = bounds.left + x;
      if (!spans.empty() && spans.back().right == h)
        ++spans.back().right;
      else
        spans.push_back({h, h + 1});
    }
    // One band per row; append() merges consecutive rows with identical spans into one band.
    region.append(bounds.top + row, bounds.top + row + 1, std::move(spans));
  }
  return region;
}

Rect Region::bounds() const {
  if (bands_.empty()) return {};
  // Each band's spans are sorted, so only its first and last need looking at.
  int left = INT32_MAX, right = INT32_MIN;
  for (auto& band : bands_) {
    left = std::min(left, band.spans.front().left);
    right = std::max(right, band.spans.back().right);
  }
  return Rect{int16_t(bands_.front().top), int16_t(left), int16_t(bands_.back().bottom), int16_t(right)};
}

bool Region::contains(int v, int h) const {
  auto* spans = spansAt(bands_, v);
  return spans &&
         std::any_of(spans->begin(), spans->end(), [h](auto& s) { return h >= s.left && h < s.right; });
}

void Region::offset(int dh, int dv) {
  for (auto& band : bands_) {
    band.top += dv;
    band.bottom += dv;
    for (auto& span : band.spans) {
      span.left += dh;
      span.right += dh;
    }
  }
}

template <typename Keep>
Region Region::combine(const Region& a, const Region& b, Keep keep) {
  // Cutting at every band edge of both regions gives strips in which each region has one fixed
  // span list or none, so spansAt at a strip's top holds for its whole height.
  std::vector<int> rows;
  for (auto* region : {&a, &b})
    for (auto& band : region->bands_) rows.insert(rows.end(), {band.top, band.bottom});
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  Region out;
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    out.append(rows[i], rows[i + 1],
               combineRow(spansAt(a.bands_, rows[i]), spansAt(b.bands_, rows[i]), keep));
  return out;
}

Region operator&(const Region& a, const Region& b) {
  return Region::combine(a, b, [](bool x, bool y) { return x && y; });
}
Region operator|(const Region& a, const Region& b) {
  return Region::combine(a, b, [](bool x, bool y) { return x || y; });
}
Region operator^(const Region& a, const Region& b) {
  return Region::combine(a, b, [](bool x, bool y) { return x != y; });
}
Region operator-(const Region& a, const Region& b) {
  return Region::combine(a, b, [](bool x, bool y) { return x && !y; });
}

}  // namespace qt
