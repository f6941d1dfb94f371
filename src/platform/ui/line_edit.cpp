/*
 * Edits text held as UTF-8 in text_, with the caret and both selection ends kept as byte offsets
 * into it. gui_input turns clicks, typed text and keys into edits; insertions go through
 * insert_text, which cleans and limits them, and edits end in changed(), which updates the minimum
 * size and emits text_changed. Drawing measures text prefixes to place the caret and adjusts
 * scroll_x_, which caret_from_point uses to map a click back to an offset. TextEdit reuses the
 * editing code and draws one row per line break.
 */
#include "platform/ui/line_edit.h"

#include <cmath>

#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/theme.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Steps to the next character by skipping UTF-8 continuation bytes (10xxxxxx), so offsets stay on
// character starts: in "ñb", 0 goes to 2. At or past the end it returns the size.
std::size_t next_cp(const std::string& s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}
std::size_t prev_cp(const std::string& s, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}
// Typed or pasted text: valid UTF-8, no control characters (line breaks only where allowed).
std::string clean(std::string_view s, bool keep_newlines) {
  std::string v = utf8_sanitize(s);
  std::string out;
  for (char c : v) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n' && keep_newlines) {
      out += c;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // With line breaks kept, '\r' is dropped, so "a\r\nb" becomes "a\nb". In a single line each
      // of the two becomes a space.
      if (!keep_newlines || c == '\t') out += ' ';
    } else if (u >= 32 && u != 127) {
      out += c;
    }
  }
  return out;
}
}  // namespace

LineEdit::LineEdit() : Control("LineEdit") {
  mouse_filter = MouseFilter::Stop;
  focus_mode = FocusMode::Click;
  cursor = CursorShape::IBeam;
  auto c = focus_entered.connect([this] {
    if (!select_all_on_focus) return;
    select_all();
    // Tells the next left click in gui_input to leave this selection alone instead of placing the
    // caret.
    just_focused_ = true;
  });
  (void)c;
}

const gfx::Font& LineEdit::used_font() const {
  return font ? *font : *theme().default_font();
}
int LineEdit::used_size() const {
  return font_size > 0 ? font_size : theme().font_size;
}
const gfx::StyleBox& LineEdit::used_style() const {
  // Read-only is tested first, so a focused field that cannot be edited keeps its read-only look.
  if (!editable) return style_read_only ? *style_read_only : theme().field_read_only;
  if (has_focus()) return style_focus ? *style_focus : theme().field_focus;
  return style_normal ? *style_normal : theme().field_normal;
}

// Replaces the text without emitting text_changed; only edits that go through changed() do that.
void LineEdit::set_text(std::string t) {
  t = clean(t, multiline());
  if (max_length > 0) t = utf8_cut(t, static_cast<std::size_t>(max_length));
  text_ = std::move(t);
  // The old offset may now lie past the end or inside a multi-byte character, so it is clamped and
  // then moved back to a character start.
  caret_ = std::min(caret_, text_.size());
  while (caret_ > 0 && caret_ < text_.size() && (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80) --caret_;
  sel_a_ = sel_b_ = 0;
  update_minimum_size();
}

void LineEdit::set_caret(std::size_t b) {
  caret_ = std::min(b, text_.size());
  while (caret_ > 0 && caret_ < text_.size() && (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80) --caret_;
  sel_a_ = sel_b_ = 0;
}

void LineEdit::select_all() {
  sel_a_ = 0;
  sel_b_ = text_.size();
  caret_ = text_.size();
}

std::string LineEdit::selected_text() const {
  // The two ends are not kept in order, so they are sorted before use.
  std::size_t a = std::min(sel_a_, sel_b_), b = std::max(sel_a_, sel_b_);
  return text_.substr(a, b - a);
}

// Leaves the caret where the selection began. It emits nothing, so the caller has to call
// changed() once the whole edit is done.
void LineEdit::erase_selection() {
  if (!has_selection()) return;
  std::size_t a = std::min(sel_a_, sel_b_), b = std::max(sel_a_, sel_b_);
  text_.erase(a, b - a);
  caret_ = a;
  sel_a_ = sel_b_ = 0;
}

void LineEdit::changed() {
  update_minimum_size();
  text_changed.emit(text_);
}

void LineEdit::insert_text(std::string_view s) {
  std::string in = clean(s, multiline());
  // The selection goes first, so the characters being replaced count as free room below.
  erase_selection();
  if (max_length > 0) {
    // Room is counted in characters, not bytes. The inner min keeps the unsigned subtraction from
    // wrapping: with a limit of 10 and 12 characters present it gives 10 - 10 = 0.
    std::size_t room = static_cast<std::size_t>(max_length) - std::min<std::size_t>(utf8_length(text_), max_length);
    in = utf8_cut(in, room);
  }
  if (in.empty()) return;
  text_.insert(caret_, in);
  caret_ += in.size();
  changed();
}

std::string LineEdit::shown_text() const {
  if (!secret) return text_;
  std::string out;
  // One secret_char stands for each character, not each byte, so "ñb" shows two.
  for (std::size_t i = 0, n = utf8_length(text_); i < n; ++i) out += secret_char;
  return out;
}

std::size_t LineEdit::caret_from_point(Vec2 local) const {
  const gfx::StyleBox& sb = used_style();
  const gfx::Font& f = used_font();
  int s = used_size();
  // Turns the click into a distance from the start of the text, undoing the left margin and the
  // scroll set by the last draw.
  float x = local.x - sb.margin_left() + scroll_x_;
  std::string line = text_;
  std::size_t base = 0;
  if (multiline()) {
    float lh = f.line_height(s);
    int row = static_cast<int>(std::floor((local.y - sb.margin_top()) / lh));
    std::size_t start = 0;
    // A click above the text gives a negative row and stays on the first line; one below the text
    // stops at the last line.
    for (int r = 0; r < row; ++r) {
      std::size_t nl = text_.find('\n', start);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    std::size_t end = text_.find('\n', start);
    line = text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    base = start;
  }
  std::size_t best = 0;
  float best_d = 1e9f;
  // Tries the caret position before each character and after the last, and keeps the one whose
  // prefix width is nearest to x. On a tie the earlier position wins.
  for (std::size_t i = 0;; i = next_cp(line, i)) {
    std::string pre = secret ? std::string() : line.substr(0, i);
    if (secret)
      for (std::size_t k = 0, n = utf8_length(line.substr(0, i)); k < n; ++k) pre += secret_char;
    float d = std::abs(f.width(pre, s) - x);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
    if (i >= line.size()) break;
  }
  return base + best;
}

void LineEdit::move_caret_vertically(int dir) {
  // The search starts before the caret, because a line break right at the caret ends the current
  // line. In "ab\ncd" with the caret at 4 it finds 2, so the line starts at 3 and the column is 1.
  std::size_t line_start = text_.rfind('\n', caret_ == 0 ? 0 : caret_ - 1);
  line_start = (caret_ == 0 || line_start == std::string::npos) ? 0 : line_start + 1;
  std::size_t col = utf8_length(std::string_view(text_).substr(line_start, caret_ - line_start));
  std::size_t target;
  if (dir < 0) {
    if (line_start == 0) return;
    std::size_t prev_end = line_start - 1;
    std::size_t prev_start = text_.rfind('\n', prev_end == 0 ? 0 : prev_end - 1);
    prev_start = (prev_end == 0 || prev_start == std::string::npos) ? 0 : prev_start + 1;
    target = prev_start;
    // Walks the same number of characters into the line above and stops at its end if that line is
    // shorter. From column 1 in "ab\ncd" this gives offset 1.
    for (std::size_t k = 0; k < col && target < prev_end; ++k) target = next_cp(text_, target);
  } else {
    std::size_t nl = text_.find('\n', caret_);
    if (nl == std::string::npos) return;
    target = nl + 1;
    for (std::size_t k = 0; k < col && target < text_.size() && text_[target] != '\n'; ++k)
      target = next_cp(text_, target);
  }
  caret_ = target;
}

void LineEdit::gui_input(const InputEvent& ev) {
  using T = InputEvent::Type;
  if (ev.type == T::MouseButton && ev.button == MouseButton::Left && ev.pressed) {
    ev.accept();
    if (clear_button && editable && !text_.empty()) {
      const gfx::StyleBox& sb = used_style();
      // The clear area is one font size wide and includes the right margin: with width 200, margin
      // 8 and size 16 it starts at x = 176.
      if (ev.position.x >= size().x - sb.margin_right() - used_size()) {
        text_.clear();
        caret_ = 0;
        sel_a_ = sel_b_ = 0;
        changed();
        return;
      }
    }
    if (just_focused_) {  // the click that gave the focus keeps the whole text selected
      just_focused_ = false;
      return;
    }
    set_caret(caret_from_point(ev.position));
    return;
  }
  // Clicks are handled above without focus; typed text and keys are used only while the field has
  // it.
  if (!has_focus()) return;
  if (ev.type == T::Text) {
    ev.accept();
    if (editable) insert_text(ev.text);
    return;
  }
  if (ev.type != T::Key || !ev.pressed) return;
  Key k = ev.key;
  bool consumed = true;
  // Printable keys carry their lower-case ASCII code, so the letter is cast to a Key.
  if (ev.ctrl && k == static_cast<Key>('a')) {
    select_all();
  } else if (ev.ctrl && k == static_cast<Key>('c')) {
    // Copy and cut do nothing in a secret field, which keeps its text off the clipboard.
    if (!secret && has_selection()) os::set_clipboard(selected_text());
  } else if (ev.ctrl && k == static_cast<Key>('x')) {
    if (!secret && has_selection() && editable) {
      os::set_clipboard(selected_text());
      erase_selection();
      changed();
    }
  } else if (ev.ctrl && k == static_cast<Key>('v')) {
    if (editable) insert_text(os::clipboard());
  } else if ((k == Key::Enter || k == Key::KpEnter) && !ev.echo) {
    if (multiline() && editable && !ev.ctrl)
      insert_text("\n");
    else
      text_submitted.emit(text_);
  } else if (k == Key::Backspace) {
    if (editable && has_selection()) {
      erase_selection();
      changed();
    } else if (editable && caret_ > 0) {
      // Removes a whole character: for "ñ" before the caret, two bytes go.
      std::size_t p = prev_cp(text_, caret_);
      text_.erase(p, caret_ - p);
      caret_ = p;
      changed();
    }
  } else if (k == Key::Delete) {
    if (editable && has_selection()) {
      erase_selection();
      changed();
    } else if (editable && caret_ < text_.size()) {
      text_.erase(caret_, next_cp(text_, caret_) - caret_);
      changed();
    }
  } else if (k == Key::Left) {
    caret_ = prev_cp(text_, caret_);
    sel_a_ = sel_b_ = 0;
  } else if (k == Key::Right) {
    caret_ = next_cp(text_, caret_);
    sel_a_ = sel_b_ = 0;
  } else if (k == Key::Home) {
    caret_ = 0;
    sel_a_ = sel_b_ = 0;
  } else if (k == Key::End) {
    caret_ = text_.size();
    sel_a_ = sel_b_ = 0;
  } else if (multiline() && (k == Key::Up || k == Key::Down)) {
    move_caret_vertically(k == Key::Up ? -1 : 1);
  } else {
    // Other keys are consumed too, so handlers further on do not act on keys pressed while typing.
    // Escape, Tab and F1 to F12 are left for them; the range test relies on the F keys being
    // consecutive in the enum.
    consumed = k != Key::Escape && k != Key::Tab && !(k >= Key::F1 && k <= Key::F12);
  }
  if (consumed) ev.accept();
}

Vec2 LineEdit::get_minimum_size() const {
  const gfx::StyleBox& sb = used_style();
  return Vec2(40, used_font().line_height(used_size())) + sb.minimum_size();
}

// Draws the background and returns the area inside its margins, in local coordinates, where both
// draw methods place their text.
Rect LineEdit::draw_frame(DrawList& dl) const {
  const gfx::StyleBox& sb = used_style();
  dl.style_box(sb, {{0, 0}, size()});
  return {{sb.margin_left(), sb.margin_top()},
          {size().x - sb.margin_left() - sb.margin_right(), size().y - sb.margin_top() - sb.margin_bottom()}};
}

void LineEdit::draw(DrawList& dl) {
  const gfx::StyleBox& sb = used_style();
  Rect inner = draw_frame(dl);
  const gfx::Font& f = used_font();
  int s = used_size();
  if (clear_button && !text_.empty() && editable) inner.size.x -= s;
  float lh = f.line_height(s);
  float y = inner.top() + std::floor((inner.size.y - lh) * 0.5f);
  std::string shown = shown_text();
  // caret_ counts bytes of text_, but the shown string has secret_char.size() bytes per character.
  // With "añb", the caret at 3 and a 3-byte secret_char, the offset is 2 * 3 = 6.
  std::size_t caret_shown =
      secret ? utf8_length(std::string_view(text_).substr(0, caret_)) * secret_char.size() : caret_;
  float caret_x = f.width(std::string_view(shown).substr(0, caret_shown), s);
  // Scrolls just enough to keep the caret in view, with 2 pixels left for its bar: a caret at 150
  // in a width of 100 gives scroll 52. The next line handles a caret left of the view.
  if (caret_x - scroll_x_ > inner.size.x - 2) scroll_x_ = caret_x - inner.size.x + 2;
  if (caret_x < scroll_x_) scroll_x_ = caret_x;
  dl.push_clip(inner);
  Color c = font_color.value_or(theme().font_color);
  if (!editable) c.a *= 0.7f;
  if (text_.empty() && !placeholder.empty()) {
    f.draw(dl, {inner.left(), y}, placeholder, s, theme().placeholder_color);
  } else {
    if (has_selection() && !secret) {
      std::size_t a = std::min(sel_a_, sel_b_), b = std::max(sel_a_, sel_b_);
      float xa = f.width(std::string_view(shown).substr(0, a), s),
            xb = f.width(std::string_view(shown).substr(0, b), s);
      dl.rect({{inner.left() + xa - scroll_x_, y}, {xb - xa, lh}}, theme().selection_color);
    }
    f.draw(dl, {inner.left() - scroll_x_, y}, shown, s, c);
  }
  // The caret blinks: visible for the first 0.6 of each second.
  if (has_focus() && editable && std::fmod(Loop::get().real_time(), 1.0) < 0.6)
    dl.rect({{inner.left() + caret_x - scroll_x_, y + 1}, {1.5f, lh - 2}}, theme().caret_color);
  dl.pop_clip();
  // Drawn after the clip is removed, because the button lies in the strip taken off inner above.
  if (clear_button && !text_.empty() && editable)
    f.draw(dl, {size().x - sb.margin_right() - s * 0.8f, y}, "×", s, theme().placeholder_color);
}

Vec2 TextEdit::get_minimum_size() const {
  const gfx::StyleBox& sb = used_style();
  return Vec2(40, used_font().line_height(used_size()) * 2) + sb.minimum_size();
}

void TextEdit::draw(DrawList& dl) {
  Rect inner = draw_frame(dl);
  const gfx::Font& f = used_font();
  int s = used_size();
  float lh = f.line_height(s);
  dl.push_clip(inner);
  Color c = font_color.value_or(theme().font_color);
  if (text_.empty() && !placeholder.empty()) f.draw(dl, inner.pos, placeholder, s, theme().placeholder_color);
  std::size_t start = 0;
  int row = 0;
  float caret_x = 0, caret_y = inner.top();
  // Runs at least once, so an empty text still gives the caret a row, and a trailing line break
  // gets an empty row after it.
  for (;; ++row) {
    std::size_t nl = text_.find('\n', start);
    std::string_view line =
        std::string_view(text_).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    float y = inner.top() + row * lh;
    if (!line.empty()) f.draw(dl, {inner.left(), y}, line, s, c);
    // An offset equal to nl is the end of this row and nl + 1 starts the next: in "ab\ncd", 2 is
    // on row 0 and 3 on row 1.
    if (caret_ >= start && (nl == std::string::npos || caret_ <= nl)) {
      caret_x = f.width(line.substr(0, caret_ - start), s);
      caret_y = y;
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (has_focus() && editable && std::fmod(Loop::get().real_time(), 1.0) < 0.6)
    dl.rect({{inner.left() + caret_x, caret_y + 1}, {1.5f, lh - 2}}, theme().caret_color);
  dl.pop_clip();
}

}  // namespace platform::ui
