/*
 * Measures and places the children of the layout containers, and scrolls a child larger than its
 * view. Each get_minimum_size folds the children's combined minimum sizes into one, and
 * sort_children then turns the size the container actually has into rects; both take their
 * children from layout_children_list, so they agree on who takes part. A stacking row and a flow
 * container also read their present size while measuring, so their minimum changes with the size
 * they were last given. In ScrollContainer, sort_children records the content size on which the
 * scroll limits, dragging and the bars rely.
 */
#include "platform/ui/containers.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/theme.h"
#include "platform/ui/tree.h"

namespace platform::ui {

namespace {
// Shares `avail` among slots: each gets its minimum, and the slots that expand split what is left
// by their ratios; an expanding slot whose share would fall below its minimum keeps the minimum.
std::vector<float> distribute(const std::vector<float>& mins, const std::vector<bool>& expand,
                              const std::vector<float>& ratios, float avail) {
  std::vector<float> out = mins;
  std::vector<bool> open = expand;
  // Repeats until no share falls below its minimum; every repeat closes at least one slot, so it
  // ends. With avail 100, minimums 10, 60, 10 and equal ratios, the first shares are 33.3, which
  // pins the second slot at 60; the next pass shares the remaining 40 as 20 and 20.
  for (;;) {
    float fixed = 0, ratio_sum = 0;
    for (std::size_t i = 0; i < mins.size(); ++i) {
      if (open[i])
        ratio_sum += ratios[i];
      else
        fixed += out[i];
    }
    // Without a positive ratio among the open slots there is nothing to divide by, and `out` still
    // holds the minimums.
    if (ratio_sum <= 0) return out;
    float space = avail - fixed;
    bool refit = false;
    for (std::size_t i = 0; i < mins.size(); ++i) {
      if (!open[i]) continue;
      float share = space * ratios[i] / ratio_sum;
      if (share < mins[i]) {
        out[i] = mins[i];
        open[i] = false;
        refit = true;
      }
    }
    // A slot pinned at its minimum takes more than its share, so the shares just worked out for
    // the others are too large and must be computed again.
    if (refit) continue;
    for (std::size_t i = 0; i < mins.size(); ++i)
      if (open[i]) out[i] = space * ratios[i] / ratio_sum;
    return out;
  }
}
}  // namespace

std::vector<Control*> Container::layout_children_list() const {
  std::vector<Control*> v;
  for (auto& ch : children()) {
    Control* c = ch->as_control();
    // Top-level children are left out because layout_children places them against the viewport.
    // Hidden ones take neither space nor a separation.
    if (c && c->visible() && !c->top_level && !c->is_queued_for_deletion()) v.push_back(c);
  }
  return v;
}

void Container::layout_children() {
  sort_children();
  for (auto& ch : children())
    if (Control* c = ch->as_control(); c && c->top_level && !c->is_queued_for_deletion())
      c->apply_anchors(SceneTree::get().viewport_size());
  // Emitted last, so that a handler sees both the sorted and the top-level children in their new
  // places.
  sort_children_done.emit();
}

void Container::fit_child_in_rect(Control& c, Rect r) {
  Vec2 m = c.combined_minimum_size();
  Vec2 pos = r.pos, size = r.size;
  // Works on one axis. Fill is tested first and so wins over the shrink bits; with neither, as
  // with SIZE_EXPAND alone, the child keeps its minimum at the start of the slot. For a slot of
  // 100 and a minimum of 40, center moves it by 30 and end by 60. A minimum larger than the slot
  // makes the move negative, so the child sticks out at the start.
  auto axis = [](int flags, float slot, float min, float& p, float& s) {
    if (flags & SIZE_FILL) {
      s = std::max(slot, min);
      return;
    }
    s = min;
    if (flags & SIZE_SHRINK_CENTER)
      p += std::floor((slot - min) * 0.5f);
    else if (flags & SIZE_SHRINK_END)
      p += slot - min;
  };
  axis(c.size_flags_h, r.size.x, m.x, pos.x, size.x);
  axis(c.size_flags_v, r.size.y, m.y, pos.y, size.y);
  c.set_rect_raw(pos, size);
}

float BoxContainer::row_width() const {
  auto kids = layout_children_list();
  float w = 0;
  for (Control* c : kids) w += c->combined_minimum_size().x;
  if (kids.size() > 1) w += separation * (kids.size() - 1);
  return w;
}

bool BoxContainer::stacked() const {
  // Compares with row_width and not with get_minimum_size, which itself calls stacked and reports
  // only the widest child for such a row. Children 100 and 80 wide with a separation of 4 need
  // 184: at 183 they stack, at 184 they stand in a row.
  return stack_when_narrow && !vertical && size().x < row_width();
}

Vec2 BoxContainer::get_minimum_size() const {
  const bool column = vertical || stacked();
  Vec2 m{0, 0};
  auto kids = layout_children_list();
  for (Control* c : kids) {
    Vec2 cm = c->combined_minimum_size();
    if (column) {
      m.x = std::max(m.x, cm.x);
      m.y += cm.y;
    } else {
      m.y = std::max(m.y, cm.y);
      m.x += cm.x;
    }
  }
  // The test for more than one child also keeps the unsigned size() - 1 from wrapping when the
  // list is empty.
  if (kids.size() > 1) (column ? m.y : m.x) += separation * (kids.size() - 1);
  if (stack_when_narrow && !column) {
    m.x = 0;  // it can always become a column as wide as its widest child
    for (Control* c : kids) m.x = std::max(m.x, c->combined_minimum_size().x);
  }
  return m;
}

void BoxContainer::sort_children() {
  auto kids = layout_children_list();
  if (kids.empty()) return;
  std::size_t n = kids.size();
  const bool column = vertical || stacked();
  float along = column ? size().y : size().x;
  float cross = column ? size().x : size().y;
  // May be negative in a tight box; the children then keep their minimums and run past the end.
  float avail = along - separation * (n - 1);
  std::vector<float> mins(n), ratios(n);
  std::vector<bool> expand(n);
  float total_min = 0;
  bool any_expand = false;
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 cm = kids[i]->combined_minimum_size();
    mins[i] = column ? cm.y : cm.x;
    total_min += mins[i];
    expand[i] = ((column ? kids[i]->size_flags_v : kids[i]->size_flags_h) & SIZE_EXPAND) != 0;
    // A negative ratio counts as zero, and an expanding child with ratio zero stays at its
    // minimum.
    ratios[i] = std::max(0.f, kids[i]->stretch_ratio);
    any_expand = any_expand || expand[i];
  }
  std::vector<float> sizes = any_expand && avail > total_min ? distribute(mins, expand, ratios, avail) : mins;
  float pos = 0;
  // Alignment matters only when no child expands to take the spare room. Three children of 20 in a
  // length of 200 with separation 4 leave 132, so Center starts at 66 and End at 132.
  if (!any_expand || avail <= total_min) {
    float extra = std::max(0.f, avail - total_min);
    if (alignment == Alignment::Center) pos = std::floor(extra * 0.5f);
    if (alignment == Alignment::End) pos = extra;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The rounded size is used for the slot and for the step to the next one, so neighbours
    // neither overlap nor drift apart by fractions.
    float s = std::round(sizes[i]);
    Rect r = column ? Rect{{0, pos}, {cross, s}} : Rect{{pos, 0}, {s, cross}};
    fit_child_in_rect(*kids[i], r);
    pos += s + separation;
  }
}

Vec2 GridContainer::get_minimum_size() const {
  auto kids = layout_children_list();
  int cols = std::max(1, columns);
  // Rounds up so that a partly filled last row counts: 7 children in 3 columns give 9 / 3 = 3
  // rows. No children give 0 rows.
  int rows = static_cast<int>((kids.size() + cols - 1) / cols);
  std::vector<float> cw(cols, 0), rh(rows, 0);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vec2 m = kids[i]->combined_minimum_size();
    cw[i % cols] = std::max(cw[i % cols], m.x);
    rh[i / cols] = std::max(rh[i / cols], m.y);
  }
  // Columns beyond the number of children have zero width and must not add a separation either;
  // sort_children gets the same effect by capping its column count.
  int used_cols = std::min<int>(cols, static_cast<int>(kids.size()));
  Vec2 out{0, 0};
  for (float w : cw) out.x += w;
  for (float h : rh) out.y += h;
  if (used_cols > 1) out.x += h_separation * (used_cols - 1);
  if (rows > 1) out.y += v_separation * (rows - 1);
  return out;
}

void GridContainer::sort_children() {
  auto kids = layout_children_list();
  if (kids.empty()) return;
  int cols = std::max(1, std::min<int>(columns, static_cast<int>(kids.size())));
  int rows = static_cast<int>((kids.size() + cols - 1) / cols);
  std::vector<float> cw(cols, 0), rh(rows, 0);
  std::vector<bool> ce(cols, false), re(rows, false);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vec2 m = kids[i]->combined_minimum_size();
    int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
    cw[c] = std::max(cw[c], m.x);
    rh[r] = std::max(rh[r], m.y);
    // One expanding child is enough to make its whole column expand, and likewise its row below.
    if (kids[i]->size_flags_h & SIZE_EXPAND) ce[c] = true;
    if (kids[i]->size_flags_v & SIZE_EXPAND) re[r] = true;
  }
  // Expanding columns share the spare width equally, as all ratios are 1; the others stay as wide
  // as their widest child.
  auto widths = distribute(cw, ce, std::vector<float>(cols, 1.f), size().x - h_separation * (cols - 1));
  auto heights = distribute(rh, re, std::vector<float>(rows, 1.f), size().y - v_separation * (rows - 1));
  float y = 0;
  for (int r = 0; r < rows; ++r) {
    float x = 0;
    for (int c = 0; c < cols; ++c) {
      std::size_t i = static_cast<std::size_t>(r * cols + c);
      // The last row may be short.
      if (i >= kids.size()) break;
      fit_child_in_rect(*kids[i], {{x, y}, {std::round(widths[c]), std::round(heights[r])}});
      x += std::round(widths[c]) + h_separation;
    }
    y += std::round(heights[r]) + v_separation;
  }
}

namespace {
// One row of a flow container, or one column when it is vertical.
struct FlowLine {
  std::vector<Control*> kids;
  float length = 0;  // along the flow, with separations
  float thickness = 0;
};

// Fills lines greedily in child order. With limit 100, separation 4 and lengths 40, 40, 30, the
// first line reaches 84; the third child would make it 118, so it opens a second line. A child
// longer than the limit gets a line to itself.
std::vector<FlowLine> flow_lines(const std::vector<Control*>& kids, bool vertical, float limit, float sep) {
  std::vector<FlowLine> lines;
  for (Control* c : kids) {
    Vec2 m = c->combined_minimum_size();
    float a = vertical ? m.y : m.x, b = vertical ? m.x : m.y;
    if (lines.empty() || (!lines.back().kids.empty() && lines.back().length + sep + a > limit)) lines.emplace_back();
    FlowLine& l = lines.back();
    l.length += (l.kids.empty() ? 0 : sep) + a;
    l.thickness = std::max(l.thickness, b);
    l.kids.push_back(c);
  }
  return lines;
}
}  // namespace

Vec2 FlowContainer::get_minimum_size() const {
  auto kids = layout_children_list();
  float widest = 0;
  for (Control* c : kids) {
    Vec2 m = c->combined_minimum_size();
    widest = std::max(widest, vertical ? m.y : m.x);
  }
  // The limit is never below the widest child, so a container that has no size yet is measured as
  // if it were that wide.
  float limit = std::max(widest, vertical ? size().y : size().x);
  float along_sep = vertical ? v_separation : h_separation, cross_sep = vertical ? h_separation : v_separation;
  auto lines = flow_lines(kids, vertical, limit, along_sep);
  float cross = 0;
  for (auto& l : lines) cross += l.thickness;
  if (lines.size() > 1) cross += cross_sep * (lines.size() - 1);
  // Along the flow only the widest child is asked for, which lets the container be narrowed and
  // wrap more; across it, the need is that of the lines at the present size.
  return vertical ? Vec2(cross, widest) : Vec2(widest, cross);
}

void FlowContainer::sort_children() {
  auto kids = layout_children_list();
  float along_sep = vertical ? v_separation : h_separation, cross_sep = vertical ? h_separation : v_separation;
  float limit = vertical ? size().y : size().x;
  auto lines = flow_lines(kids, vertical, limit, along_sep);
  lines_ = static_cast<int>(lines.size());
  float cross = 0;
  for (auto& l : lines) {
    std::size_t n = l.kids.size();
    std::vector<float> mins(n), ratios(n);
    std::vector<bool> expand(n);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 m = l.kids[i]->combined_minimum_size();
      mins[i] = vertical ? m.y : m.x;
      expand[i] = ((vertical ? l.kids[i]->size_flags_v : l.kids[i]->size_flags_h) & SIZE_EXPAND) != 0;
      ratios[i] = l.kids[i]->stretch_ratio;
      any = any || expand[i];
    }
    float avail = limit - along_sep * (n - 1);
    // A lone child longer than the limit makes avail smaller than its minimum; distribute then
    // pins it at that minimum.
    auto sizes = any ? distribute(mins, expand, ratios, avail) : mins;
    // Once expanding children have filled the line, `used` reaches the limit and the alignment
    // offset below comes out as zero.
    float used = along_sep * (n - 1);
    for (float s : sizes) used += s;
    float pos = 0;
    if (alignment == Alignment::Center) pos = std::floor(std::max(0.f, limit - used) * 0.5f);
    if (alignment == Alignment::End) pos = std::max(0.f, limit - used);
    for (std::size_t i = 0; i < n; ++i) {
      // Each slot is as thick as its whole line, so a child's flags across the flow place it
      // within the line's thickness.
      Rect r = vertical ? Rect{{cross, pos}, {l.thickness, sizes[i]}} : Rect{{pos, cross}, {sizes[i], l.thickness}};
      fit_child_in_rect(*l.kids[i], r);
      pos += sizes[i] + along_sep;
    }
    cross += l.thickness + cross_sep;
  }
}

Vec2 CenterContainer::get_minimum_size() const {
  Vec2 m{0, 0};
  for (Control* c : layout_children_list()) m = glm::max(m, c->combined_minimum_size());
  return m;
}

void CenterContainer::sort_children() {
  for (Control* c : layout_children_list()) {
    Vec2 m = c->combined_minimum_size();
    // With use_top_left the child is centred on the container's origin: one of 40 by 20 goes to
    // (-20, -10). Otherwise it is centred in the container's size, at whole pixels.
    Vec2 p = use_top_left ? -m * 0.5f : glm::floor((size() - m) * 0.5f);
    // Size flags play no part here: the child gets exactly its minimum size.
    c->set_rect_raw(p, m);
  }
}

Vec2 MarginContainer::get_minimum_size() const {
  Vec2 m{0, 0};
  for (Control* c : layout_children_list()) m = glm::max(m, c->combined_minimum_size());
  return m + Vec2(margin_left + margin_right, margin_top + margin_bottom);
}

void MarginContainer::sort_children() {
  Rect r{{margin_left, margin_top}, {size().x - margin_left - margin_right, size().y - margin_top - margin_bottom}};
  // Several children all get the same rect and lie on top of each other, which is why the minimum
  // is their maximum and not their sum.
  for (Control* c : layout_children_list()) fit_child_in_rect(*c, r);
}

Vec2 PanelContainer::get_minimum_size() const {
  Vec2 m{0, 0};
  for (Control* c : layout_children_list()) m = glm::max(m, c->combined_minimum_size());
  // The style's own minimum is added around the largest child; sort_children takes the content
  // margins off again.
  return m + style.minimum_size();
}

void PanelContainer::sort_children() {
  Rect r{
      {style.margin_left(), style.margin_top()},
      {size().x - style.margin_left() - style.margin_right(), size().y - style.margin_top() - style.margin_bottom()}};
  for (Control* c : layout_children_list()) fit_child_in_rect(*c, r);
}

void PanelContainer::draw(DrawList& dl) {
  dl.style_box(style, {{0, 0}, size()});
}

// Only the first child that takes part in layout is scrolled; null when there is none.
Control* ScrollContainer::content() const {
  auto kids = layout_children_list();
  return kids.empty() ? nullptr : kids.front();
}

Vec2 ScrollContainer::get_minimum_size() const {
  Vec2 m{0, 0};
  if (Control* c = content()) {
    Vec2 cm = c->combined_minimum_size();
    // An axis that scrolls asks for nothing, so the view may be smaller than its content. An axis
    // that does not must fit the content whole.
    if (!horizontal) m.x = cm.x;
    if (!vertical) m.y = cm.y;
  }
  return m;
}

Vec2 ScrollContainer::max_scroll() const {
  // Content 500 high in a view of 300 can scroll by 200; content that fits gives zero. It follows
  // the content size from the last sort_children, so it is zero before the first one.
  return glm::max(Vec2(0, 0), content_size_ - size());
}

void ScrollContainer::set_scroll(Vec2 s) {
  Vec2 ms = max_scroll();
  s = glm::clamp(s, Vec2(0, 0), ms);
  if (!horizontal) s.x = 0;
  if (!vertical) s.y = 0;
  if (s == scroll_) return;
  scroll_ = s;
  // Moves the child at once, without waiting for a layout pass.
  if (Control* c = content()) c->set_rect_raw(-scroll_, c->size());
  scroll_changed.emit();
}

void ScrollContainer::sort_children() {
  Control* c = content();
  if (!c) return;
  // Must be read before content_size_ is replaced, since it asks whether the view was at the end
  // of the old content. One pixel of slack absorbs fractions.
  bool at_end = scroll_.y >= max_scroll().y - 1 && max_scroll().y > 0;
  Vec2 m = c->combined_minimum_size();
  Vec2 s = glm::max(m, size());
  if (!horizontal) {
    s.x = size().x;
    // A content taller than the view leaves room for the vertical bar along its right edge, so the
    // bar never runs over its text.
    if (vertical && show_bars && m.y > size().y) s.x = std::max(m.x, size().x - bar_gutter());
  }
  if (!vertical) s.y = size().y;
  content_size_ = s;
  Vec2 clamped = glm::clamp(scroll_, Vec2(0, 0), max_scroll());
  // Content growing from 500 to 560 in a view of 300, scrolled to 200, moves on to 260. A scroll
  // of zero counts as well, because content that fitted until now had no end to be at and leaves
  // at_end false.
  if (follow_end && (at_end || scroll_.y == 0)) clamped.y = max_scroll().y;
  // Writes scroll_ directly, as the child is placed just below anyway; handlers of the signal
  // therefore run before the child has moved.
  if (clamped != scroll_) {
    scroll_ = clamped;
    scroll_changed.emit();
  }
  c->set_rect_raw(-scroll_, s);
}

void ScrollContainer::gui_input(const InputEvent& ev) {
  using T = InputEvent::Type;
  if (ev.type == T::MouseButton && ev.pressed) {
    Vec2 d{0, 0};
    float step = wheel_step * ev.wheel_factor;
    switch (ev.button) {
      case MouseButton::WheelUp:
        // A container that scrolls only sideways turns the plain wheel into horizontal steps.
        d = vertical ? Vec2(0, -step) : Vec2(-step, 0);
        break;
      case MouseButton::WheelDown:
        d = vertical ? Vec2(0, step) : Vec2(step, 0);
        break;
      case MouseButton::WheelLeft:
        d = {-step, 0};
        break;
      case MouseButton::WheelRight:
        d = {step, 0};
        break;
      default:
        break;
    }
    if (d != Vec2(0, 0)) {
      Vec2 before = scroll_;
      set_scroll(scroll_ + d);
      // At the end of its range the event stays unaccepted, so that an enclosing scroll container
      // can take it.
      if (scroll_ != before) ev.accept();
      return;
    }
  }
}

void ScrollContainer::input(const InputEvent& ev) {
  using T = InputEvent::Type;
  // A drag starts only from emulated events or with drag_to_scroll set, but once pending it also
  // sees the events that follow, so its release is not missed.
  if (!drag_to_scroll && !ev.emulated && !drag_pending_) return;
  if (ev.type == T::MouseButton && ev.button == MouseButton::Left) {
    if (ev.pressed) {
      if (!is_visible_in_tree() || !global_rect().has_point(ev.position)) return;
      // A press only arms the drag. It is not accepted, so a control under the pointer can still
      // be clicked.
      drag_pending_ = true;
      drag_active_ = false;
      drag_start_ = ev.position;
      drag_scroll0_ = scroll_;
      return;
    }
    // Only a release that ends a real drag is swallowed; after a plain click it passes on.
    if (drag_active_) ev.accept();
    drag_pending_ = drag_active_ = false;
    return;
  }
  if (ev.type == T::MouseMotion && drag_pending_ && (ev.button_mask & button_bit(MouseButton::Left))) {
    Vec2 d = ev.position - drag_start_;
    // The distance is measured in a straight line from the press: a move of (6, 8) is 10 and just
    // reaches the default dead zone.
    if (!drag_active_ && std::sqrt(d.x * d.x + d.y * d.y) >= touch_dead_zone) {
      drag_active_ = true;
      // Takes the press away from the control that got it, so that it does not act as clicked when
      // the drag ends.
      SceneTree::get().cancel_press();
    }
    if (drag_active_) {
      // Counted from the scroll at the press, not from the last event, so clamping at an end
      // leaves no accumulated error. Dragging up by 30 from a scroll of 50 gives 80.
      set_scroll(drag_scroll0_ - d);
      ev.accept();
    }
  }
}

float ScrollContainer::bar_gutter() const {
  const auto& st = theme().scroll_v;
  // Keeps 4 pixels between content and bar. The plain bar also sits 2 pixels in from the edge (see
  // draw), hence 6.
  return st ? st->thickness(true) + 4 : bar_width + 6;
}

void ScrollContainer::draw(DrawList& dl) {
  if (!show_bars) return;
  Vec2 ms = max_scroll();
  Vec2 mouse = local_mouse_position();
  // One bar: the thumb spans view/content of the track, at least `min_len` long.
  auto bar = [&](bool vert, const std::optional<ScrollBarStyle>& st) {
    int a = vert ? 1 : 0;
    float view = size()[a], content = content_size_[a];
    float thick = st ? st->thickness(vert) : bar_width;
    // A view of 300 on content of 600 gives a thumb of 150; scrolled to 150 of 300, it starts at
    // 75, halfway along its free travel.
    float len = view * view / content;
    // The cap at the view's length keeps the free travel from going negative when the style's
    // minimum thumb is longer than the track.
    if (st) len = std::min(view, std::max(len, st->min_thumb(vert)));
    float at = (view - len) * scroll_[a] / ms[a];
    float edge = st ? (vert ? size().x : size().y) - thick : (vert ? size().x : size().y) - bar_width - 2;
    Rect track = vert ? Rect{{edge, 0}, {thick, view}} : Rect{{0, edge}, {view, thick}};
    Rect thumb = vert ? Rect{{edge, at}, {thick, len}} : Rect{{at, edge}, {len, thick}};
    if (!st) {
      dl.style_box(gfx::StyleBox{bar_color}.set_radius(bar_width * 0.5f), thumb);
      return;
    }
    dl.style_box(st->track, track);
    bool over = is_hovered() && thumb.has_point(mouse);
    dl.style_box(drag_active_ ? st->thumb_pressed : over ? st->thumb_hover : st->thumb, thumb);
  };
  // A bar is drawn only where there is something to scroll, which also keeps its divisions by the
  // content length and the maximum scroll away from zero.
  if (vertical && ms.y > 0) bar(true, theme().scroll_v);
  if (horizontal && ms.x > 0) bar(false, theme().scroll_h);
}

}  // namespace platform::ui
