/*
 * Draws and drives a set of small controls: a picture box, a progress bar, a slider, a drop-down
 * and a row of exclusive buttons. Slider input from pointer, wheel and keys ends in one setter,
 * which snaps, clamps and emits only on a real change. The drop-down and the button row store a
 * selected index. Their public select changes it without a signal, and the signal is emitted only
 * from the path a user's press takes. The drop-down builds its list afresh at each opening and
 * keeps just a weak reference to it.
 */
#include "platform/ui/widgets.h"

#include <typeinfo>

#include <algorithm>
#include <cmath>

#include "platform/ui/containers.h"
#include "platform/ui/theme.h"
#include "platform/ui/tree.h"

namespace platform::ui {

void TextureRect::placement(Rect& dst, Rect& src) const {
  Vec2 ts = texture ? texture->size() : Vec2(0, 0);
  src = region.value_or(Rect{{0, 0}, ts});
  Vec2 s = size();
  dst = {{0, 0}, s};
  // An empty source would divide by zero below; dst stays the full rect.
  if (src.size.x <= 0 || src.size.y <= 0) return;
  float sx = s.x / src.size.x, sy = s.y / src.size.y;
  switch (stretch) {
    case Stretch::Scale:
    case Stretch::Tile:
      break;
    case Stretch::Keep:
      dst = {{0, 0}, src.size};
      break;
    case Stretch::KeepCentered:
      dst = {glm::floor((s - src.size) * 0.5f), src.size};
      break;
    case Stretch::KeepAspect:
    case Stretch::KeepAspectCentered: {
      float k = std::min(sx, sy);
      Vec2 d = src.size * k;
      // A 100 x 50 picture in a 200 x 200 rect gets k = 2 and d = 200 x 100, placed at y = 0, or
      // at y = 50 when centred.
      dst = {stretch == Stretch::KeepAspect ? Vec2(0, 0) : (s - d) * 0.5f, d};
      break;
    }
    case Stretch::KeepAspectCovered: {
      // Fill the rect, cropping the picture's overflowing axis around its centre.
      float k = std::max(sx, sy);
      // For a 200 x 100 rect and a 100 x 100 picture, k = 2 and seen = 100 x 50, so src starts 25
      // pixels down.
      Vec2 seen = s / k;
      src = {src.pos + (src.size - seen) * 0.5f, seen};
      break;
    }
  }
}

Vec2 TextureRect::get_minimum_size() const {
  if (expand || !texture) return {0, 0};
  return region ? region->size : texture->size();
}

bool TextureRect::draw_key(DrawKey& k) const {
  // A derived class may draw from state this key does not hold, so only an exact TextureRect
  // reports one here.
  if (typeid(*this) != typeid(TextureRect)) return false;
  add_texture_key(k);
  return true;
}

void TextureRect::add_texture_key(DrawKey& k) const {
  k.add(texture.get()).add(texture ? texture->size() : Vec2(0, 0)).add(region).add(stretch).add(expand);
  k.add(flip_h).add(flip_v);
}

void TextureRect::draw(DrawList& dl) {
  if (!texture) return;
  // Tiling repeats the whole texture and bypasses placement, so region and the flips play no part
  // in it.
  if (stretch == Stretch::Tile) {
    dl.texture_tiled(texture, {{0, 0}, size()}, texture->size());
    return;
  }
  Rect dst, src;
  placement(dst, src);
  // A flip starts at the far edge and runs backwards: x 10 with width 30 becomes x 40 with width
  // -30.
  if (flip_h) {
    src.pos.x += src.size.x;
    src.size.x = -src.size.x;
  }
  if (flip_v) {
    src.pos.y += src.size.y;
    src.size.y = -src.size.y;
  }
  dl.texture_rect(texture, dst, Color(), src);
}

ProgressBar::ProgressBar() : Control("ProgressBar") {
  mouse_filter = MouseFilter::Ignore;
  track.bg = Color(1, 1, 1, 0.12f);
  track.set_radius(4);
  fill.bg = Color(0.788f, 0.635f, 0.29f, 1.f);
  fill.set_radius(4);
}

double ProgressBar::ratio() const {
  // Written as a negation so that a NaN maximum also gives 0, as zero and negative ones do.
  if (!(max_value > 0)) return 0;
  return std::clamp(value / max_value, 0.0, 1.0);
}

void ProgressBar::draw(DrawList& dl) {
  Vec2 s = size();
  dl.style_box(track, {{0, 0}, s});
  float w = static_cast<float>(s.x * ratio());
  if (w <= 0) return;
  // A sliver narrower than the fill's corners would draw them overlapping: widen it to them.
  float minimo = std::min(s.x, fill.radius_tl + fill.radius_tr);
  // With corner radii of 4, 1% of a 200 pixel bar is 2 pixels, drawn as 8.
  dl.style_box(fill, {{0, 0}, {std::max(w, minimo), s.y}});
}

Slider::Slider() : Control("Slider") {
  mouse_filter = MouseFilter::Stop;
  focus_mode = FocusMode::All;
}

void Slider::set_value(double v, bool silent) {
  // Steps count from min_value, not from zero: with min 5 and step 10, 22 becomes 25. Clamping
  // follows because rounding can overshoot: in 0..100 with step 30, 110 snaps to 120 and ends at
  // 100.
  if (step > 0) v = min_value + std::round((v - min_value) / step) * step;
  // The inner max keeps the bounds in order, which std::clamp requires; a maximum below the
  // minimum yields min_value.
  v = std::clamp(v, min_value, std::max(min_value, max_value));
  if (v == value_) return;
  value_ = v;
  if (!silent) value_changed.emit(value_);
}

// Maps the travel of the grabber's centre, which stops one radius short of each end. With width
// 218 and radius 9 the travel is 200, so x = 59 gives a quarter of the range. The floor of 1
// avoids dividing by zero in a narrow control.
double Slider::value_from_x(float x) const {
  float w = std::max(1.f, size().x - grabber_radius * 2);
  double t = std::clamp((x - grabber_radius) / w, 0.f, 1.f);
  return min_value + t * (max_value - min_value);
}

void Slider::gui_input(const InputEvent& ev) {
  if (!editable) return;
  using T = InputEvent::Type;
  if (ev.type == T::MouseButton && ev.button == MouseButton::Left) {
    ev.accept();
    dragging_ = ev.pressed;
    if (ev.pressed)
      set_value(value_from_x(ev.position.x));
    else
      drag_ended.emit();
    return;
  }
  if (ev.type == T::MouseMotion && dragging_) {
    ev.accept();
    set_value(value_from_x(ev.position.x));
    return;
  }
  // Window sends each wheel movement as a press and a release; acting on the press alone gives one
  // step per movement.
  if (ev.type == T::MouseButton && ev.pressed &&
      (ev.button == MouseButton::WheelUp || ev.button == MouseButton::WheelDown)) {
    ev.accept();
    set_value(value_ + (ev.button == MouseButton::WheelUp ? 1 : -1) * std::max(step, 1e-9));
    return;
  }
  if (ev.type == T::Key && ev.pressed && (ev.key == Key::Left || ev.key == Key::Right)) {
    ev.accept();
    set_value(value_ + (ev.key == Key::Right ? 1 : -1) * std::max(step, 1e-9));
  }
}

void Slider::draw(DrawList& dl) {
  float cy = std::floor(size().y * 0.5f);
  // The same inset as in value_from_x, so the grabber is drawn where the pointer maps to its
  // value.
  float x0 = grabber_radius, x1 = size().x - grabber_radius;
  double span = max_value - min_value;
  float t = span > 0 ? static_cast<float>((value_ - min_value) / span) : 0.f;
  float gx = x0 + (x1 - x0) * t;
  gfx::StyleBox track{track_color};
  track.set_radius(track_height * 0.5f);
  dl.style_box(track, {{x0, cy - track_height * 0.5f}, {x1 - x0, track_height}});
  gfx::StyleBox fill{fill_color};
  fill.set_radius(track_height * 0.5f);
  if (gx > x0) dl.style_box(fill, {{x0, cy - track_height * 0.5f}, {gx - x0, track_height}});
  dl.circle({gx, cy}, grabber_radius, editable ? grabber_color : theme().font_disabled_color);
}

namespace {
// The open list: a full-viewport catcher (a press outside closes it) holding the entries.
class OptionPopup : public Control {
 public:
  OptionPopup() : Control("OptionPopup") {
    top_level = true;
    z_index = 4000;
    z_relative = false;
    mouse_filter = MouseFilter::Stop;
  }
  std::function<void()> on_outside;
  // Any button counts, and so does the wheel, which arrives as a button press.
  void gui_input(const InputEvent& ev) override {
    if (ev.type == InputEvent::Type::MouseButton && ev.pressed) {
      ev.accept();
      if (on_outside) on_outside();
    }
  }
};
}  // namespace

OptionButton::OptionButton() {
  name = "OptionButton";
  alignment = HAlign::Left;
  clip_text = true;
  ellipsis = true;
  auto c = pressed.connect([this] {
    if (is_open())
      close_popup();
    else
      show_popup();
  });
  (void)c;  // lives as long as the signal, which is ours
}

void OptionButton::add_item(std::string text, int id) {
  // The size is read before the item goes in, so a negative id becomes the item's own index: 0 for
  // the first.
  items_.push_back({std::move(text), id < 0 ? static_cast<int>(items_.size()) : id, false});
  if (selected_ < 0) select(0);
  update_minimum_size();
}

void OptionButton::clear_items() {
  items_.clear();
  // selected_id() indexes items_ whenever this is not negative, so it must be reset along with the
  // list.
  selected_ = -1;
  set_text({});
}

void OptionButton::select(int i) {
  if (i < 0 || i >= item_count()) {
    selected_ = -1;
    set_text({});
    return;
  }
  selected_ = i;
  set_text(items_[static_cast<std::size_t>(i)].text);
}

// Closes first, so that is_open() is already false when item_selected listeners run. Picking the
// current item only closes the list.
void OptionButton::choose(int i) {
  close_popup();
  if (i == selected_) return;
  select(i);
  item_selected.emit(i);
}

void OptionButton::show_popup() {
  if (is_open() || items_.empty() || !is_inside_tree()) return;
  // Open on the button's own drawing layer, so that a modal layer does not cover the list.
  Node* host = &SceneTree::get().root();
  for (Node* n = parent(); n; n = n->parent())
    if (dynamic_cast<CanvasLayer*>(n)) {
      host = n;
      break;
    }
  auto& pop = host->add<OptionPopup>();
  pop.set_anchors_preset(Preset::FullRect);
  pop.on_outside = [this] { close_popup(); };
  auto& panel = pop.add<PanelContainer>();
  panel.style = theme().popup_panel;
  auto& list = panel.add<VBoxContainer>();
  list.separation = 0;
  // The entries are copies made at opening, and each reports back only its index; later changes to
  // items_ do not reach an open list.
  for (int i = 0; i < item_count(); ++i) {
    auto& b = list.add<Button>(items_[static_cast<std::size_t>(i)].text);
    b.flat = true;
    b.alignment = HAlign::Left;
    b.font = font;
    b.font_size = font_size;
    b.disabled = items_[static_cast<std::size_t>(i)].disabled;
    b.set_pressed(i == selected_, true);
    b.style_pressed = theme().button_hover;
    auto conn = b.pressed.connect([this, i] { choose(i); });
    (void)conn;
  }
  Rect g = global_rect();
  Vec2 ms = panel.combined_minimum_size();
  Vec2 vp = SceneTree::get().viewport_size();
  Vec2 p{g.left(), g.bottom() + 2};
  // Without room below, the list goes above the button: in a 600 high viewport, a button from 560
  // to 590 with a 120 high list gives 592 + 120 > 600, so y = 438.
  if (p.y + ms.y > vp.y) p.y = std::max(0.f, g.top() - ms.y - 2);
  // The inner max keeps the upper bound at 0 or more when the list is wider than the viewport,
  // which pins it to the left edge.
  p.x = std::clamp(p.x, 0.f, std::max(0.f, vp.x - std::max(ms.x, g.size.x)));
  panel.set_position(p);
  panel.set_size({std::max(ms.x, g.size.x), ms.y});
  popup_ = Weak<Node>(&pop);
}

void OptionButton::close_popup() {
  // This can run inside the pressed signal of an entry within the popup, so deletion is queued
  // rather than done on the spot.
  if (Node* p = popup_.get()) p->queue_free();
  popup_.reset();
}

Vec2 OptionButton::get_minimum_size() const {
  const gfx::Font& f = used_font();
  int s = used_size();
  float widest = 0;
  // Measures all items, not just the selected one, so the width holds still as the selection
  // changes.
  for (const Item& it : items_) widest = std::max(widest, f.width(it.text, s));
  const gfx::StyleBox& sb = style_for(State::Normal);
  // The extra s + 8 is room for the arrow: at size 16 that is 24 pixels, and draw starts the arrow
  // 12 pixels before the right margin.
  return Vec2(std::ceil(widest) + s + 8, f.line_height(s)) + sb.minimum_size();
}

void OptionButton::draw(DrawList& dl) {
  // Leave room for the arrow on the right.
  Button::draw(dl);
  const gfx::Font& f = used_font();
  int s = used_size();
  const gfx::StyleBox& sb = style_for(State::Normal);
  Color c = disabled ? theme().font_disabled_color : font_color.value_or(theme().font_color);
  f.draw(dl, {size().x - sb.margin_right() - s * 0.75f, std::floor((size().y - f.line_height(s)) * 0.5f)}, "▼",
         static_cast<int>(s * 0.7f), c);
}

Button& SegmentedControl::add_segment(std::string text) {
  auto& b = add<Button>(std::move(text));
  b.toggle_mode = true;
  // Taken before push_back, so it equals the new button's position in buttons_.
  int index = segment_count();
  buttons_.push_back(&b);
  auto c = b.pressed.connect([this, index] {
    // Compared before select overwrites selected_. select runs even when nothing changed, because
    // pressing the current toggle would otherwise leave it released.
    bool changed = index != selected_;
    select(index);
    if (changed) selected_changed.emit(index);
  });
  (void)c;
  if (selected_ < 0) select(0);
  update_minimum_size();
  return b;
}

void SegmentedControl::select(int i) {
  // An index out of range leaves the selection alone, unlike OptionButton::select, which clears
  // it.
  if (i < 0 || i >= segment_count()) return;
  selected_ = i;
  for (int k = 0; k < segment_count(); ++k) buttons_[static_cast<std::size_t>(k)]->set_pressed(k == i, true);
}

Vec2 SegmentedControl::get_minimum_size() const {
  Vec2 m{0, 0};
  for (Button* b : buttons_) {
    Vec2 bm = b->combined_minimum_size();
    m.x = std::max(m.x, bm.x);
    m.y = std::max(m.y, bm.y);
  }
  // Equal segments: as wide as the widest one.
  float n = static_cast<float>(buttons_.size());
  return {m.x * n + separation * std::max(0.f, n - 1), m.y};
}

void SegmentedControl::layout_children() {
  float n = static_cast<float>(buttons_.size());
  if (n == 0) return;
  float w = (size().x - separation * (n - 1)) / n;
  // Each position is rounded from the exact width, so errors do not add up: three segments in 100
  // pixels without separation start at 0, 33 and 67.
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->set_rect_raw({std::round(i * (w + separation)), 0}, {std::round(w), size().y});
}

}  // namespace platform::ui
