// Parts of a target in whole pixels: what a frame draws again when it redraws only what changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::gfx {

// Whole target pixels [x0, x1) x [y0, y1), y down.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool intersects(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  PixelRect intersection(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  PixelRect grown(int d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  bool operator==(const PixelRect&) const = default;
};

// Part of a target: all of it, or disjoint rectangles (none: nothing).
struct Region {
  bool all = true;
  std::vector<PixelRect> rects;
  static Region everything() { return {}; }
  static Region nothing() { return {false, {}}; }
  bool empty() const { return !all && rects.empty(); }
  bool intersects(const PixelRect& r) const;
  long long area(int w, int h) const;
  // Its rectangles to hand to something that pays for each rectangle about as much as for
  // `per_rect` pixels (copying to a window): neighbours are joined into their common box while the
  // box adds fewer pixels than that and crosses no other rectangle. Covers every pixel of the
  // region; nothing for all or nothing.
  std::vector<PixelRect> joined(long long per_rect) const;
};

// Disjoint rectangles joined into their common boxes, the pair that adds the fewest pixels first,
// while a pair adds fewer than `per_rect` pixels or there are more than `at_most` of them; a box
// never cuts into a rectangle it does not hold whole. Covers every pixel of the rectangles, and
// the rectangles it gives are disjoint.
std::vector<PixelRect> join_rects(std::vector<PixelRect> rects, long long per_rect, std::size_t at_most);

}  // namespace platform::gfx
