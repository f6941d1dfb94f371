/*
 * Keeps a control's rect in step with its anchors and offsets. apply_anchors computes the rect
 * from them, while set_position, set_size and set_rect_raw go the other way and rewrite the
 * offsets, so that applying the anchors to the same parent size gives the same rect again. Sizes
 * are raised to combined_minimum_size on each of these paths. Focus, hover, viewport size and the
 * layout pass belong to the one SceneTree, which setters ask for a new layout; visibility and
 * global transforms are worked out by walking up the parents.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/tree.h"

namespace platform::ui {

DrawKey& DrawKey::add(std::string_view s) {
  // The length goes in first, so that strings differing only in trailing zero bytes, or split
  // differently between two calls, feed different words. A string of 11 characters adds the words
  // 11, its first 8 bytes, and its last 3 padded with zeros.
  add(s.size());
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    word(w);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  return word(tail);
}

DrawKey& DrawKey::add(const gfx::StyleBox& sb) {
  static_assert(sizeof(gfx::StyleBox) == 148, "a new field of StyleBox belongs in its draw key too");
  // Fields are added one by one and not as raw memory, because padding bytes could differ between
  // equal styles.
  add(sb.bg).add(sb.draw_center).add(sb.border_color).add(sb.shadow_color).add(sb.shadow_size);
  add(sb.border_left).add(sb.border_top).add(sb.border_right).add(sb.border_bottom);
  add(sb.radius_tl).add(sb.radius_tr).add(sb.radius_br).add(sb.radius_bl);
  add(sb.shadow_offset).add(sb.skew);
  add(sb.expand_left).add(sb.expand_top).add(sb.expand_right).add(sb.expand_bottom);
  add(sb.content_left).add(sb.content_top).add(sb.content_right).add(sb.content_bottom);
  return add(sb.anti_aliased).add(sb.aa_size).add(sb.corner_detail);
}

Control* Control::parent_control() const {
  return parent() ? parent()->as_control() : nullptr;
}

Vec2 Control::parent_size() const {
  Control* p = parent_control();
  // A parent that is not a control has no size of its own, so the viewport stands in for it.
  if (top_level || !p) return SceneTree::get().viewport_size();
  return p->size();
}

void Control::set_anchors(float l, float t, float r, float b) {
  anchor_left = l;
  anchor_top = t;
  anchor_right = r;
  anchor_bottom = b;
  // The offsets stay as they are, so new anchors move or resize the control at once.
  apply_anchors(parent_size());
}

void Control::set_offsets(float l, float t, float r, float b) {
  offset_left = l;
  offset_top = t;
  offset_right = r;
  offset_bottom = b;
  apply_anchors(parent_size());
}

void Control::set_anchors_preset(Preset p, bool reset_offsets, float m) {
  float l = 0, t = 0, r = 0, b = 0;
  switch (p) {
    case Preset::TopLeft:
      break;
    case Preset::TopRight:
      l = r = 1;
      break;
    case Preset::BottomLeft:
      t = b = 1;
      break;
    case Preset::BottomRight:
      l = r = t = b = 1;
      break;
    case Preset::CenterLeft:
      t = b = 0.5f;
      break;
    case Preset::CenterTop:
      l = r = 0.5f;
      break;
    case Preset::CenterRight:
      l = r = 1;
      t = b = 0.5f;
      break;
    case Preset::CenterBottom:
      l = r = 0.5f;
      t = b = 1;
      break;
    case Preset::Center:
      l = r = t = b = 0.5f;
      break;
    case Preset::LeftWide:
      b = 1;
      break;
    case Preset::TopWide:
      r = 1;
      break;
    case Preset::RightWide:
      l = r = 1;
      b = 1;
      break;
    case Preset::BottomWide:
      t = b = 1;
      r = 1;
      break;
    case Preset::VCenterWide:
      l = r = 0.5f;
      b = 1;
      break;
    case Preset::HCenterWide:
      t = b = 0.5f;
      r = 1;
      break;
    case Preset::FullRect:
      r = b = 1;
      break;
  }
  Vec2 ps = parent_size();
  if (!reset_offsets) {
    Rect cur = rect();
    anchor_left = l;
    anchor_top = t;
    anchor_right = r;
    anchor_bottom = b;
    // With the new anchors in place, the setters solve the offsets for the old rect. The position
    // goes first because set_size measures from pos_.
    set_position(cur.pos);
    set_size(cur.size);
    return;
  }
  // Taken before the anchors change; the raised size keeps a control that has not been laid out
  // yet from being centred or right-aligned as if it were empty.
  Vec2 sz = glm::max(size_, combined_minimum_size());
  // Offsets that put the control at the preset's place: stretched edges get the margin, points
  // keep the current size around the anchor.
  auto place = [&](float a0, float a1, float len, float& o0, float& o1) {
    // TopRight with a margin of 8 and a width of 100 gets horizontal offsets -108 and -8: in a
    // parent 800 wide it spans 692 to 792. A centred axis ignores the margin and gets -50 and 50.
    if (a0 != a1) {
      o0 = m;
      o1 = -m;
    } else if (a0 == 0) {
      o0 = m;
      o1 = m + len;
    } else if (a0 == 1) {
      o0 = -m - len;
      o1 = -m;
    } else {
      o0 = -len * 0.5f;
      o1 = len * 0.5f;
    }
  };
  anchor_left = l;
  anchor_top = t;
  anchor_right = r;
  anchor_bottom = b;
  place(l, r, sz.x, offset_left, offset_right);
  place(t, b, sz.y, offset_top, offset_bottom);
  apply_anchors(ps);
}

void Control::apply_anchors(Vec2 ps) {
  Vec2 p{anchor_left * ps.x + offset_left, anchor_top * ps.y + offset_top};
  Vec2 e{anchor_right * ps.x + offset_right, anchor_bottom * ps.y + offset_bottom};
  // When the minimum exceeds the distance between the edges, the control keeps its top left corner
  // and grows right and down.
  Vec2 s = glm::max(e - p, combined_minimum_size());
  pos_ = p;
  if (s != size_) {
    size_ = s;
    // Only noted, not requested as in set_size, since this also runs from within layout_children.
    SceneTree::get().note_layout_resize();
    resized.emit();
  }
}

void Control::set_position(Vec2 p) {
  Vec2 ps = parent_size();
  offset_left = p.x - anchor_left * ps.x;
  offset_top = p.y - anchor_top * ps.y;
  // The far edges move along, so the size is kept. In a parent 200 wide with anchor_right 1, a
  // control 50 wide put at 30 gets offset_right 80 - 200 = -120.
  offset_right = p.x + size_.x - anchor_right * ps.x;
  offset_bottom = p.y + size_.y - anchor_bottom * ps.y;
  pos_ = p;
}

void Control::set_size(Vec2 s) {
  s = glm::max(s, combined_minimum_size());
  Vec2 ps = parent_size();
  // Written even when the size stays the same, because the anchors may have changed since the
  // offsets were last solved, as in set_anchors_preset.
  offset_right = pos_.x + s.x - anchor_right * ps.x;
  offset_bottom = pos_.y + s.y - anchor_bottom * ps.y;
  if (s != size_) {
    size_ = s;
    resized.emit();
    SceneTree::get().request_layout();
  }
}

void Control::set_rect_raw(Vec2 pos, Vec2 size) {
  pos_ = pos;
  Vec2 s = glm::max(size, combined_minimum_size());
  Vec2 ps = parent_size();
  // Offsets follow the container's placement, so that a later apply_anchors or set_size starts
  // from this rect.
  offset_left = pos.x - anchor_left * ps.x;
  offset_top = pos.y - anchor_top * ps.y;
  offset_right = pos.x + s.x - anchor_right * ps.x;
  offset_bottom = pos.y + s.y - anchor_bottom * ps.y;
  if (s != size_) {
    size_ = s;
    SceneTree::get().note_layout_resize();
    resized.emit();
  }
}

void Control::set_custom_minimum_size(Vec2 s) {
  custom_minimum_size = s;
  update_minimum_size();
  // Grows at once instead of waiting for the layout; set_size raises the present size to the new
  // minimum. Lowering the minimum does not shrink the control here.
  if (size_.x < s.x || size_.y < s.y) set_size(size_);
}

Vec2 Control::combined_minimum_size() const {
  SceneTree& t = SceneTree::get();
  // Within one layout generation each control is measured once, though its ancestors ask for it
  // repeatedly. Outside the pass the cache is not used, as content may change between two calls.
  if (t.in_layout_ && min_gen_ == t.layout_generation()) return min_cache_;
  Vec2 m = glm::max(custom_minimum_size, get_minimum_size());
  if (t.in_layout_) {
    min_cache_ = m;
    min_gen_ = t.layout_generation();
  }
  return m;
}

void Control::update_minimum_size() {
  SceneTree::get().request_layout();
}

Transform2D Control::global_transform() const {
  Control* p = parent_control();
  if (top_level || !p) {
    Transform2D base;
    // Only a control directly under a canvas layer takes the layer's offset here; deeper ones
    // inherit it through their parents, and top-level ones ignore it.
    if (!top_level)
      if (auto* cl = dynamic_cast<const CanvasLayer*>(parent())) base = Transform2D::translation(cl->offset);
    return base * local_transform();
  }
  return p->global_transform() * local_transform();
}

Rect Control::global_rect() const {
  Transform2D t = global_transform();
  // All four corners are needed, because under rotation any of them can be the outermost.
  Vec2 c[4] = {t.apply({0, 0}), t.apply({size_.x, 0}), t.apply(size_), t.apply({0, size_.y})};
  Vec2 lo = c[0], hi = c[0];
  for (auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

Vec2 Control::local_mouse_position() const {
  return to_local(SceneTree::get().mouse_position());
}

void Control::set_global_position(Vec2 g) {
  Control* p = parent_control();
  // The parent's inverse transform brings the point into the space in which pos_ is measured.
  set_position(p && !top_level ? p->global_transform().inverse().apply(g) : g);
}

void Control::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!v) {
    SceneTree& t = SceneTree::get();
    // Focus must not stay on a control that can no longer be seen, whether it is this one or one
    // below it.
    if (Control* f = t.focused(); f && (f == this || is_ancestor_of(f))) t.set_focus(nullptr);
  }
  visibility_changed.emit();
  SceneTree::get().request_layout();
}

bool Control::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Control*>(n); c && !c->visible_) return false;
    if (auto* l = dynamic_cast<const CanvasLayer*>(n); l && !l->visible) return false;
  }
  // Visible flags alone are not enough: a control outside the tree is not visible either.
  return is_inside_tree();
}

void Control::grab_focus() {
  if (focus_mode != FocusMode::None) SceneTree::get().set_focus(this);
}
void Control::release_focus() {
  // Checks first, so that it cannot take the focus from another control.
  if (has_focus()) SceneTree::get().set_focus(nullptr);
}
bool Control::has_focus() const {
  return SceneTree::get().focused() == this;
}
bool Control::is_hovered() const {
  return SceneTree::get().hovered() == this;
}

void Control::layout_children() {
  for (auto& ch : children()) {
    Control* c = ch->as_control();
    if (!c || c->is_queued_for_deletion()) continue;
    // Hidden children are placed too, so their rects are up to date when they are shown.
    c->apply_anchors(c->top_level ? SceneTree::get().viewport_size() : size_);
  }
}

}  // namespace platform::ui
