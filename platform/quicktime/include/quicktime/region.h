// QuickDraw-style regions: an exact set of pixels stored as horizontal bands of spans. Regions are
// shared by reference (std::shared_ptr) so a cache and the players that clip with it each hold one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quicktime/movie_types.h"

namespace qt {

class Region {
 public:
  struct Span {
    int left, right;  // [left, right)
    friend bool operator==(const Span&, const Span&) = default;
  };
  struct Band {
    int top, bottom;
    std::vector<Span> spans;
    friend bool operator==(const Band&, const Band&) = default;
  };

  Region() = default;
  explicit Region(const Rect& rect);
  static std::shared_ptr<Region> make(const Rect& rect = {}) { return std::make_shared<Region>(rect); }
  // Set bits of a 1-bit image (most significant bit leftmost) whose top-left pixel sits at `bounds`.
  static Region fromBitMap(const uint8_t* bits, int rowBytes, const Rect& bounds);

  bool empty() const { return bands_.empty(); }
  Rect bounds() const;
  bool contains(int v, int h) const;
  void offset(int dh, int dv);

  friend Region operator&(const Region& a, const Region& b);  // intersection
  friend Region operator|(const Region& a, const Region& b);  // union
  friend Region operator^(const Region& a, const Region& b);  // symmetric difference
  friend Region operator-(const Region& a, const Region& b);  // difference
  friend bool operator==(const Region&, const Region&) = default;

  const std::vector<Band>& bands() const { return bands_; }

 private:
  template <typename Keep>
  static Region combine(const Region& a, const Region& b, Keep keep);
  void append(int top, int bottom, std::vector<Span> spans);

  std::vector<Band> bands_;
};

}  // namespace qt
