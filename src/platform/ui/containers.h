// Layout containers: each measures its children (their combined minimum sizes) and then places
// them in its own rect, honouring their size flags and stretch ratios. A container's own minimum
// size follows from its children's.
#pragma once

#include <typeinfo>

#include <memory>

#include "platform/core/signal.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/control.h"

namespace platform::ui {

class Container : public Control {
 public:
  using Control::Control;
  Container() : Control("Container") { mouse_filter = MouseFilter::Pass; }
  bool is_container() const override { return true; }
  void layout_children() override;
  // Places the children; called by the layout pass.
  virtual void sort_children() {}
  // Puts a child in rect r, shrinking it inside r as its size flags say.
  static void fit_child_in_rect(Control& c, Rect r);
  // Visible children that take part in layout.
  std::vector<Control*> layout_children_list() const;
  Signal<> sort_children_done;
};

enum class Alignment { Begin, Center, End };

class BoxContainer : public Container {
 public:
  explicit BoxContainer(bool vertical_, std::string n = "BoxContainer") : vertical(vertical_) { name = std::move(n); }
  bool vertical;
  float separation = 4;
  Alignment alignment = Alignment::Begin;
  // A row that lays its children out in a column while it is narrower than they are side by side
  // (a phone held upright): it asks only for the widest child's width, so it never pushes its
  // parent past the window.
  bool stack_when_narrow = false;
  // Whether the row is laid out as a column now.
  bool stacked() const;
  Vec2 get_minimum_size() const override;
  void sort_children() override;

 private:
  float row_width() const;
};

class HBoxContainer : public BoxContainer {
 public:
  HBoxContainer() : BoxContainer(false, "HBoxContainer") {}
};

class VBoxContainer : public BoxContainer {
 public:
  VBoxContainer() : BoxContainer(true, "VBoxContainer") {}
};

class GridContainer : public Container {
 public:
  explicit GridContainer(int columns_ = 1) : columns(columns_) { name = "GridContainer"; }
  int columns;
  float h_separation = 4, v_separation = 4;
  Vec2 get_minimum_size() const override;
  void sort_children() override;
};

// Children in rows that wrap at the container's width (vertical: columns that wrap at its height).
class FlowContainer : public Container {
 public:
  explicit FlowContainer(bool vertical_ = false) : vertical(vertical_) { name = "FlowContainer"; }
  bool vertical;
  float h_separation = 4, v_separation = 4;
  Alignment alignment = Alignment::Begin;
  Vec2 get_minimum_size() const override;
  void sort_children() override;
  int line_count() const { return lines_; }

 private:
  int lines_ = 0;
};

class CenterContainer : public Container {
 public:
  CenterContainer() { name = "CenterContainer"; }
  bool use_top_left = false;
  Vec2 get_minimum_size() const override;
  void sort_children() override;
};

class MarginContainer : public Container {
 public:
  MarginContainer() { name = "MarginContainer"; }
  float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  MarginContainer& set_margins(float m) {
    margin_left = margin_top = margin_right = margin_bottom = m;
    return *this;
  }
  MarginContainer& set_margins(float l, float t, float r, float b) {
    margin_left = l;
    margin_top = t;
    margin_right = r;
    margin_bottom = b;
    return *this;
  }
  Vec2 get_minimum_size() const override;
  void sort_children() override;
};

// Draws a style box and lays its children inside the box's content margins.
class PanelContainer : public Container {
 public:
  PanelContainer() {
    name = "PanelContainer";
    mouse_filter = MouseFilter::Stop;
  }
  gfx::StyleBox style;
  Vec2 get_minimum_size() const override;
  void sort_children() override;
  void draw(DrawList& dl) override;
  bool draw_key(DrawKey& k) const override { return typeid(*this) == typeid(PanelContainer) && (k.add(style), true); }
};

// A panel without layout: just the style box.
class Panel : public Control {
 public:
  Panel() : Control("Panel") {}
  gfx::StyleBox style;
  void draw(DrawList& dl) override { dl.style_box(style, {{0, 0}, size()}); }
  bool draw_key(DrawKey& k) const override { return typeid(*this) == typeid(Panel) && (k.add(style), true); }
};

// A colour-filled rectangle.
class ColorRect : public Control {
 public:
  explicit ColorRect(Color c = Color()) : Control("ColorRect"), color(c) {}
  Color color;
  void draw(DrawList& dl) override { dl.rect({{0, 0}, size()}, color); }
  bool draw_key(DrawKey& k) const override { return typeid(*this) == typeid(ColorRect) && (k.add(color), true); }
};

// Scrolls its one child in one or both directions: the wheel, dragging on touch (beyond a dead
// zone) and the scroll bars move it. The child gets at least the view's size across the axes that
// do not scroll.
class ScrollContainer : public Container {
 public:
  ScrollContainer() {
    name = "ScrollContainer";
    clip_contents = true;
    mouse_filter = MouseFilter::Stop;
    set_process_input(true);
  }
  bool horizontal = true, vertical = true;
  bool show_bars = true;
  float wheel_step = 60;
  float touch_dead_zone = 10;
  // Dragging the content scrolls it (always for events emulated from touch).
  bool drag_to_scroll = false;
  bool follow_end = false;  // keep scrolled to the end as content grows
  Color bar_color{1, 1, 1, 0.35f};
  float bar_width = 6;

  Vec2 scroll() const { return scroll_; }
  float scroll_h() const { return scroll_.x; }
  float scroll_v() const { return scroll_.y; }
  void set_scroll(Vec2 s);
  void set_scroll_h(float x) { set_scroll({x, scroll_.y}); }
  void set_scroll_v(float y) { set_scroll({scroll_.x, y}); }
  Vec2 max_scroll() const;
  Signal<> scroll_changed;
  bool dragging() const { return drag_active_; }

  Vec2 get_minimum_size() const override;
  void sort_children() override;
  void gui_input(const InputEvent& ev) override;
  void input(const InputEvent& ev) override;
  void draw(DrawList& dl) override;

 private:
  Control* content() const;
  float bar_gutter() const;  // the width the vertical bar takes beside the content
  Vec2 scroll_{0, 0};
  Vec2 content_size_{0, 0};
  bool drag_pending_ = false, drag_active_ = false;
  Vec2 drag_start_{0, 0}, drag_scroll0_{0, 0};
};

}  // namespace platform::ui
