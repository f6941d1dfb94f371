/*
 * Lays out and draws plain text, keeping the laid-out lines in a cache that measuring and drawing
 * share. lines() rebuilds the cache when the shown text, font, size or wrap width differs from the
 * last layout. get_minimum_size and draw both go through it, and draw then applies the line limit,
 * ellipsis, alignment and partial reveal to copies of the lines.
 */
#include "platform/ui/label.h"

#include <typeinfo>

#include <cmath>

#include "platform/core/text.h"
#include "platform/ui/theme.h"

namespace platform::ui {

void Label::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  invalidate();
}

void Label::invalidate() {
  // Wrap widths are 0 or at least 1, so -1 matches none and forces a new layout.
  cache_width_ = -1;
  update_minimum_size();
}

const gfx::Font& Label::used_font() const {
  return font ? *font : *theme().default_font();
}
int Label::used_size() const {
  return font_size > 0 ? font_size : theme().font_size;
}

const std::vector<TextLine>& Label::lines() const {
  const gfx::Font& f = used_font();
  int s = used_size();
  // 0 stands for no wrapping, so a wrapped label that has no width yet uses 1 instead.
  float w = autowrap ? std::max(1.f, size().x) : 0.f;
  const std::string shown = uppercase ? utf8_upper(text_) : text_;
  if (cache_width_ == w && cache_size_ == s && cache_font_ == &f && cache_text_ == shown) return cache_;
  cache_ = layout_text(f, shown, s, w);
  cache_text_ = shown;
  cache_width_ = w;
  cache_size_ = s;
  cache_font_ = &f;
  return cache_;
}

int Label::line_count() const {
  return static_cast<int>(lines().size());
}

float Label::text_width() const {
  float w = 0;
  for (auto& l : lines()) w = std::max(w, l.shaped.width);
  return w;
}

Vec2 Label::get_minimum_size() const {
  const gfx::Font& f = used_font();
  int s = used_size();
  int n = line_count();
  if (max_lines >= 0) n = std::min(n, max_lines);
  float lh = f.line_height(s) + line_spacing;
  // Spacing goes only between lines: 3 lines of height 20 with spacing 4 give 3 * 24 - 4 = 68.
  float h = n > 0 ? n * lh - line_spacing : 0;
  // Text that can wrap or be cut asks for no width, so it does not keep its parent from shrinking.
  float w = (autowrap || ellipsis) ? 0.f : text_width();
  return {std::ceil(w + outline_size * 2), std::ceil(h)};
}

void Label::draw(DrawList& dl) {
  const gfx::Font& f = used_font();
  int s = used_size();
  const auto& ls = lines();
  int n = static_cast<int>(ls.size());
  bool cut = max_lines >= 0 && n > max_lines;
  if (cut) n = max_lines;
  float lh = f.line_height(s) + line_spacing;
  float total = n > 0 ? n * lh - line_spacing : 0;
  float y = 0;
  if (v_align == VAlign::Center) y = std::floor((size().y - total) * 0.5f);
  if (v_align == VAlign::Bottom) y = size().y - total;
  Color c = color.value_or(theme().font_color);
  // The budget counts glyphs over the lines that will be shown; a ratio of 0.5 over 7 glyphs draws
  // 3. The largest value means no limit.
  std::size_t budget = static_cast<std::size_t>(-1);
  if (visible_ratio < 1.f) {
    std::size_t chars = 0;
    for (int i = 0; i < n; ++i) chars += ls[i].shaped.glyphs.size();
    budget = static_cast<std::size_t>(std::floor(std::max(0.f, visible_ratio) * chars));
  }
  float asc = f.ascent(s);
  for (int i = 0; i < n; ++i, y += lh) {
    gfx::ShapedText st = ls[i].shaped;
    bool last_cut = cut && i == n - 1;
    if ((ellipsis && st.width > size().x) || last_cut) {
      // begin and end are offsets into the laid-out text, which may be upper-cased, so text_ would
      // be the wrong source.
      std::string_view src(cache_text_);
      std::string part(src.substr(ls[i].begin, ls[i].end - ls[i].begin));
      // A last line that fits still gets "…" to show that more lines follow; one that is too wide
      // is left to ellipsize.
      if (last_cut && !(ellipsis && st.width > size().x)) part += "…";
      st = f.shape(ellipsize(f, part, s, size().x), s);
    }
    if (st.glyphs.size() > budget) st.glyphs.resize(budget);
    budget -= std::min(budget, st.glyphs.size());
    float x = 0;
    if (h_align == HAlign::Center) x = std::floor((size().x - st.width) * 0.5f);
    if (h_align == HAlign::Right) x = size().x - st.width;
    f.draw_shaped(dl, {x, y + asc}, st, c, outline_size, outline_color);
    if (budget == 0) break;
  }
}

bool Label::draw_key(DrawKey& k) const {
  // A derived class may draw from state that this key does not hold, so only a plain Label reports
  // one.
  if (typeid(*this) != typeid(Label)) return false;
  add_label_key(k);
  return true;
}

void Label::add_label_key(DrawKey& k) const {
  k.add(text_).add(font.get()).add(font_size).add(color).add(outline_size).add(outline_color);
  k.add(h_align).add(v_align).add(autowrap).add(max_lines).add(ellipsis).add(uppercase);
  k.add(line_spacing).add(visible_ratio);
}

}  // namespace platform::ui
