// A flat style box: the rounded, bordered, shadowed panel every widget draws.
#pragma once

#include "platform/gfx/geometry.h"

namespace platform::gfx {

struct StyleBox {
  Color bg{0.1f, 0.1f, 0.1f, 0.6f};
  bool draw_center = true;
  // Border widths per side and one colour.
  float border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
  Color border_color{0.8f, 0.8f, 0.8f, 1.f};
  // Corner radii: top-left, top-right, bottom-right, bottom-left.
  float radius_tl = 0, radius_tr = 0, radius_br = 0, radius_bl = 0;
  // Shadow: a copy of the shape under it, offset, fading out over `shadow_size` pixels beyond it.
  Color shadow_color{0, 0, 0, 0.6f};
  float shadow_size = 0;
  Vec2 shadow_offset{0, 0};
  // Horizontal skew: x moves by skew.x * (y - centre.y) and y by skew.y * (x - centre.x).
  Vec2 skew{0, 0};
  // Grows the drawn shape beyond the rect (negative shrinks it).
  float expand_left = 0, expand_top = 0, expand_right = 0, expand_bottom = 0;
  // Content margins (space between the rect and the content of a panel); negative: use borders.
  float content_left = -1, content_top = -1, content_right = -1, content_bottom = -1;
  bool anti_aliased = true;
  float aa_size = 1.f;
  int corner_detail = 8;  // segments per corner at most (small corners on screen use fewer)

  StyleBox& set_border(float w) {
    border_left = border_top = border_right = border_bottom = w;
    return *this;
  }
  StyleBox& set_radius(float r) {
    radius_tl = radius_tr = radius_br = radius_bl = r;
    return *this;
  }
  StyleBox& set_content_margin(float m) {
    content_left = content_top = content_right = content_bottom = m;
    return *this;
  }
  StyleBox& set_expand(float m) {
    expand_left = expand_top = expand_right = expand_bottom = m;
    return *this;
  }
  float margin_left() const { return content_left >= 0 ? content_left : border_left; }
  float margin_top() const { return content_top >= 0 ? content_top : border_top; }
  float margin_right() const { return content_right >= 0 ? content_right : border_right; }
  float margin_bottom() const { return content_bottom >= 0 ? content_bottom : border_bottom; }
  Vec2 minimum_size() const { return {margin_left() + margin_right(), margin_top() + margin_bottom()}; }
};

}  // namespace platform::gfx
