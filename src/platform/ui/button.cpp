/*
 * Turns pointer and key events into clicks and toggles, and paints the result. gui_input() tracks
 * a press in held_ and calls activate() for a completed click, which flips on_ in toggle mode and
 * then emits pressed. Painting reads those same two flags through draw_state(), which picks the
 * style box and text colour, with the theme filling whatever the button leaves unset. CheckBox
 * inherits all the input handling and replaces just the measuring and the drawing.
 */
#include "platform/ui/button.h"

#include <typeinfo>

#include <cmath>

#include "platform/ui/theme.h"
#include "platform/ui/tree.h"

namespace platform::ui {

Button::Button() : Control("Button") {
  mouse_filter = MouseFilter::Stop;
  focus_mode = FocusMode::None;
}

void Button::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  update_minimum_size();
}

void Button::set_pressed(bool on, bool silent) {
  // Setting the current value emits nothing, so a handler that echoes the state back does not
  // loop.
  if (on == on_) return;
  on_ = on;
  if (!silent) toggled.emit(on_);
}

void Button::set_disabled(bool d) {
  disabled = d;
  // Forgets a press in progress, so enabling the button again before the release does not produce
  // a click.
  if (d) held_ = false;
}

Button::State Button::draw_state() const {
  if (disabled) return State::Disabled;
  // The order decides: a toggle that is on looks pressed even without the pointer, while a held
  // button whose pointer has slid off falls through to Hover.
  if ((held_ && is_hovered()) || on_) return State::Pressed;
  if (is_hovered() || held_) return State::Hover;
  return State::Normal;
}

const gfx::StyleBox& Button::style_for(State s) const {
  Theme& t = theme();
  switch (s) {
    case State::Hover:
      return style_hover ? *style_hover : t.button_hover;
    case State::Pressed:
      return style_pressed ? *style_pressed : t.button_pressed;
    case State::Disabled:
      return style_disabled ? *style_disabled : t.button_disabled;
    default:
      return style_normal ? *style_normal : t.button_normal;
  }
}

const gfx::Font& Button::used_font() const {
  return font ? *font : *theme().default_font();
}
int Button::used_size() const {
  return font_size > 0 ? font_size : theme().font_size;
}

Vec2 Button::get_minimum_size() const {
  // Measured with the Normal style in every state, so hovering or pressing does not change the
  // minimum size.
  const gfx::StyleBox& sb = style_for(State::Normal);
  const gfx::Font& f = used_font();
  int s = used_size();
  Vec2 content{0, 0};
  // The outline widens both sides: a 40.3 wide text with outline 2 asks for ceil(44.3) = 45.
  // Clipped text asks for no width but keeps its line height.
  if (!text_.empty()) content = {clip_text ? 0.f : std::ceil(f.width(text_, s) + outline_size * 2), f.line_height(s)};
  if (icon) {
    Vec2 is = icon_size.x > 0 ? icon_size : icon->size();
    content.x += is.x + (text_.empty() ? 0 : icon_separation);
    content.y = std::max(content.y, is.y);
  }
  return content + sb.minimum_size();
}

void Button::activate() {
  // The toggle comes first, so handlers of pressed already see the new state.
  if (toggle_mode) set_pressed(!on_);
  pressed.emit();
}

void Button::gui_input(const InputEvent& ev) {
  if (disabled) {
    // A disabled button still consumes left clicks, without acting on them.
    if (ev.type == InputEvent::Type::MouseButton && ev.button == MouseButton::Left) ev.accept();
    return;
  }
  if (ev.type == InputEvent::Type::MouseButton && ev.button == MouseButton::Left) {
    ev.accept();
    // A button_up handler may destroy this button; the weak reference is tested before any member
    // is touched again.
    Weak<Control> self(this);
    if (ev.pressed) {
      held_ = true;
      button_down.emit();
      return;
    }
    // A release counts only after a press that began here and was not cancelled meanwhile.
    if (!held_) return;
    held_ = false;
    button_up.emit();
    // Letting go outside the button still emits button_up but does not click.
    if (self.valid() && has_point(ev.position)) activate();
    return;
  }
  // Echoes are ignored, so holding the key down activates once.
  if (ev.type == InputEvent::Type::Key && ev.pressed && !ev.echo && ev.is_action("ui_accept") && has_focus()) {
    ev.accept();
    activate();
  }
}

void Button::draw(DrawList& dl) {
  State st = draw_state();
  const gfx::StyleBox& sb = style_for(st);
  if (!flat || st == State::Hover || st == State::Pressed) dl.style_box(sb, {{0, 0}, size()});
  if (has_focus() && !flat) dl.style_box(style_focus ? *style_focus : theme().button_focus, {{0, 0}, size()});
  Theme& t = theme();
  Color c = font_color.value_or(t.font_color);
  if (st == State::Hover) c = font_hover_color.value_or(t.font_hover_color);
  // Without a pressed colour of its own, the button uses its hover colour, then the theme's.
  if (st == State::Pressed) c = font_pressed_color.value_or(font_hover_color.value_or(t.font_hover_color));
  if (st == State::Disabled) c = font_disabled_color.value_or(t.font_disabled_color);
  const gfx::Font& f = used_font();
  int s = used_size();
  Rect inner{{sb.margin_left(), sb.margin_top()},
             {size().x - sb.margin_left() - sb.margin_right(), size().y - sb.margin_top() - sb.margin_bottom()}};
  std::string shown = text_;
  Vec2 is{0, 0};
  if (icon) is = icon_size.x > 0 ? icon_size : icon->size();
  float avail = inner.size.x - (icon ? is.x + (text_.empty() ? 0 : icon_separation) : 0);
  if (clip_text && ellipsis) shown = ellipsize(f, text_, s, avail);
  float tw = shown.empty() ? 0 : f.width(shown, s);
  float total = tw + (icon ? is.x + (shown.empty() ? 0 : icon_separation) : 0);
  float x = inner.left();
  // With 100 of inner width, a 16 wide icon, separation 6 and 40 of text, total is 62: the icon
  // starts 19 in and the text at 41.
  if (alignment == HAlign::Center) x = inner.left() + std::floor((inner.size.x - total) * 0.5f);
  if (alignment == HAlign::Right) x = inner.right() - total;
  if (icon) {
    dl.texture_rect(icon, {{x, inner.top() + std::floor((inner.size.y - is.y) * 0.5f)}, is},
                    disabled ? Color(1, 1, 1, 0.5f) : Color());
    x += is.x + icon_separation;
  }
  if (!shown.empty()) {
    if (clip_text) dl.push_clip(inner);
    float y = inner.top() + std::floor((inner.size.y - f.line_height(s)) * 0.5f);
    f.draw(dl, {x, y}, shown, s, c, outline_size, outline_color);
    if (clip_text) dl.pop_clip();
  }
}

bool Button::draw_key(DrawKey& k) const {
  // The exact type is compared because a subclass may paint state this key does not know;
  // CheckBox, which has its own draw(), therefore gets false.
  if (typeid(*this) != typeid(Button)) return false;
  add_button_key(k);
  return true;
}

// A new property that changes what draw() paints belongs here too. Hover, hold and toggle enter
// through draw_state().
void Button::add_button_key(DrawKey& k) const {
  k.add(text_).add(icon.get()).add(icon ? icon->size() : Vec2(0, 0)).add(icon_size).add(icon_separation);
  k.add(flat).add(disabled).add(clip_text).add(ellipsis).add(alignment).add(draw_state()).add(has_focus());
  k.add(style_normal).add(style_hover).add(style_pressed).add(style_disabled).add(style_focus);
  k.add(font_color).add(font_hover_color).add(font_pressed_color).add(font_disabled_color);
  k.add(font.get()).add(font_size).add(outline_size).add(outline_color);
}

CheckBox::CheckBox() {
  name = "CheckBox";
  toggle_mode = true;
  flat = true;
  alignment = HAlign::Left;
}

Vec2 CheckBox::get_minimum_size() const {
  const gfx::Font& f = used_font();
  int s = used_size();
  // The 8 is the gap between box and text and must match the text position in draw(). A box of 20
  // with text 50.2 wide gives 20 + 51 + 8 = 79.
  float tw = text_.empty() ? 0 : std::ceil(f.width(text_, s)) + 8;
  return {box_size + tw, std::max(box_size, f.line_height(s))};
}

void CheckBox::draw(DrawList& dl) {
  float y0 = std::floor((size().y - box_size) * 0.5f);
  Rect box{{0, y0}, {box_size, box_size}};
  gfx::StyleBox sb;
  sb.bg = box_color;
  sb.set_border(is_hovered() && !disabled ? 2 : 1.5f).set_radius(4);
  sb.border_color = disabled ? theme().font_disabled_color : check_color;
  dl.style_box(sb, box);
  if (on_) {
    // The tick's corners are fractions of the box, so it scales with box_size: at 20 they lie at
    // (4.4, 10.4), (8.4, 14.4) and (15.6, 6).
    Vec2 pts[3] = {box.pos + Vec2(box_size * 0.22f, box_size * 0.52f),
                   box.pos + Vec2(box_size * 0.42f, box_size * 0.72f),
                   box.pos + Vec2(box_size * 0.78f, box_size * 0.3f)};
    dl.polyline(pts, check_color, 2.5f, true, false, true);
  }
  if (!text_.empty()) {
    const gfx::Font& f = used_font();
    int s = used_size();
    Color c = disabled ? theme().font_disabled_color
                       : (is_hovered() ? font_hover_color.value_or(theme().font_hover_color)
                                       : font_color.value_or(theme().font_color));
    f.draw(dl, {box_size + 8, std::floor((size().y - f.line_height(s)) * 0.5f)}, text_, s, c);
  }
}

}  // namespace platform::ui
