// Control: a rectangle of the interface. Placed by anchors and offsets against its parent (or by a
// container), transformed by pivot, scale and rotation, tinted by a colour multiplier, drawn in
// z order, and fed pointer and key events by the tree.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/node.h"

namespace platform::ui {

using gfx::Color;
using gfx::DrawList;
using gfx::Rect;
using gfx::Transform2D;

enum class MouseFilter { Stop, Pass, Ignore };
enum class FocusMode { None, Click, All };

// Size flags of a child inside a container (bits).
enum SizeFlags : int {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = 3,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

enum class Preset {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  CenterLeft,
  CenterTop,
  CenterRight,
  CenterBottom,
  Center,
  LeftWide,
  TopWide,
  RightWide,
  BottomWide,
  VCenterWide,
  HCenterWide,
  FullRect,
};

// Everything a control's own drawing depends on, folded into one number: two frames in which a
// control gives the same key (under the same transform, clip and tint) draw it the same.
class DrawKey {
 public:
  template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
  DrawKey& add(T v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v < sizeof bits ? sizeof v : sizeof bits);
    return word(bits);
  }
  DrawKey& add(const void* p) { return word(reinterpret_cast<std::uintptr_t>(p)); }
  DrawKey& add(Vec2 v) { return add(v.x).add(v.y); }
  DrawKey& add(const Color& c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
  DrawKey& add(const Rect& r) { return add(r.pos).add(r.size); }
  DrawKey& add(const Transform2D& t) { return add(t.x).add(t.y).add(t.origin); }
  DrawKey& add(std::string_view s);
  DrawKey& add(const gfx::StyleBox& sb);
  template <typename T>
  DrawKey& add(const std::optional<T>& o) {
    add(o.has_value());
    if (o) add(*o);
    return *this;
  }
  std::uint64_t value() const { return h_; }

 private:
  DrawKey& word(std::uint64_t w) {
    h_ = (h_ ^ w) * 0x100000001b3ull;
    h_ ^= h_ >> 29;
    return *this;
  }
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

class Control : public Node {
 public:
  Control() : Node("Control") {}
  explicit Control(std::string n) : Node(std::move(n)) {}

  Control* as_control() override { return this; }
  Control* parent_control() const;

  // Placement against the parent: each edge is anchor * parent size + offset.
  float anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
  float offset_left = 0, offset_top = 0, offset_right = 0, offset_bottom = 0;
  void set_anchors(float l, float t, float r, float b);
  // Anchors of a preset; keeps the current rect unless reset_offsets, which also puts the control
  // at the preset's place with `margin` from the edges.
  void set_anchors_preset(Preset p, bool reset_offsets = true, float margin = 0);
  void set_offsets(float l, float t, float r, float b);

  Vec2 position() const { return pos_; }
  Vec2 size() const { return size_; }
  Rect rect() const { return {pos_, size_}; }
  void set_position(Vec2 p);
  void set_size(Vec2 s);
  void set_rect(const Rect& r) {
    set_position(r.pos);
    set_size(r.size);
  }
  Vec2 parent_size() const;

  // Minimum size: the largest of the custom one and what the content needs.
  Vec2 custom_minimum_size{0, 0};
  void set_custom_minimum_size(Vec2 s);
  virtual Vec2 get_minimum_size() const { return {0, 0}; }
  Vec2 combined_minimum_size() const;
  // Call when the content's needs change (text, children): layout runs again.
  void update_minimum_size();

  int size_flags_h = SIZE_FILL;
  int size_flags_v = SIZE_FILL;
  float stretch_ratio = 1.f;

  // Transform around the pivot (local pixels).
  Vec2 pivot{0, 0};
  Vec2 scale{1, 1};
  float rotation = 0;  // radians, clockwise
  Transform2D local_transform() const { return Transform2D::make(pos_, rotation, scale, pivot); }
  Transform2D global_transform() const;
  // Axis-aligned box of the global rect.
  Rect global_rect() const;
  Vec2 global_position() const { return global_transform().origin; }
  void set_global_position(Vec2 g);
  Vec2 to_local(Vec2 global) const { return global_transform().inverse().apply(global); }
  Vec2 local_mouse_position() const;

  // Tint: modulate applies to the control and its children, self_modulate to itself only.
  Color modulate{1, 1, 1, 1};
  Color self_modulate{1, 1, 1, 1};
  void set_opacity(float a) { modulate.a = a; }
  float opacity() const { return modulate.a; }

  void set_visible(bool v);
  bool visible() const { return visible_; }
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  bool is_visible_in_tree() const;

  bool clip_contents = false;
  int z_index = 0;
  bool z_relative = true;
  // Ignores the parent's transform and clip: placed against the viewport.
  bool top_level = false;
  // The children are drawn by this control itself (into an off-screen view, with
  // SceneTree::draw_subtree), not onto the screen, and the pointer never reaches them. They are
  // still laid out and processed like any others.
  bool offscreen_children = false;

  MouseFilter mouse_filter = MouseFilter::Stop;
  std::string tooltip;
  CursorShape cursor = CursorShape::Arrow;
  FocusMode focus_mode = FocusMode::None;
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  bool is_hovered() const;

  // Custom hit area (local coordinates); the rect by default.
  virtual bool has_point(Vec2 local) const { return Rect{{0, 0}, size_}.has_point(local); }
  std::function<bool(Vec2)> hit_area;

  // Drawing in local coordinates, every frame. on_draw lets code draw on any control.
  virtual void draw(DrawList& /*dl*/) {}
  std::function<void(Control&, DrawList&)> on_draw;
  // Everything this control draws itself (not its children) goes through this material; null:
  // the default shader. Each control that wants its own parameters holds its own copy.
  gfx::MaterialPtr draw_material;
  void queue_redraw() {}  // drawn every frame: kept for callers that ask
  // A control whose drawing depends only on what it can fold into a key says so by adding it and
  // answering true: while the key, its size and its place stay the same, the tree plays back what
  // it recorded last time instead of calling draw. The default (false) draws every frame, which is
  // what any control that draws from state of its own must keep: widgets opt in for their exact
  // class only, so a subclass that draws more is drawn every frame unless it opts in itself.
  virtual bool draw_key(DrawKey& /*k*/) const { return false; }

  // Pointer and key events that reached this control. Accept them to stop propagation.
  virtual void gui_input(const InputEvent& /*ev*/) {}
  Signal<const InputEvent&> gui_event;
  // The press this control got was taken over (a scroll drag) or dropped: forget pressed states.
  virtual void pointer_cancelled() {}
  Signal<> mouse_entered, mouse_exited, resized, focus_entered, focus_exited, visibility_changed;

  // Layout: apply anchors to children that no container places (containers override).
  virtual void layout_children();
  virtual bool is_container() const { return false; }

  // Applies anchors and offsets against a parent size.
  void apply_anchors(Vec2 parent);
  // Placement by a container: the rect as given (never below the minimum size).
  void set_rect_raw(Vec2 pos, Vec2 size);

 private:
  friend class SceneTree;

 private:
  struct DrawCache {
    std::uint64_t key = 0;
    gfx::DrawPiece piece;
    // The piece was drawn under no modulate and is played under any (key leaves the modulate
    // out); otherwise the drawing depends on the modulate otherwise than by tinting.
    bool any_modulate = false;
    // It asked for the modulate or could not be kept: drawn under the modulate from then on.
    bool direct = false;
  };
  std::unique_ptr<DrawCache> draw_cache_;
  Vec2 pos_{0, 0};
  Vec2 size_{0, 0};
  bool visible_ = true;
  mutable Vec2 min_cache_{0, 0};
  mutable std::uint64_t min_gen_ = ~0ull;
};

}  // namespace platform::ui
