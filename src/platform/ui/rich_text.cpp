/*
 * Turns bracket markup into styled spans, lays them out as lines of atoms, and draws, scrolls and
 * selects the result. parse_bbcode makes the spans when the text is set; layout() then cuts them
 * into words, runs of spaces and pictures, and caches the lines until something it reads changes.
 * Drawing, hit testing, copying and measuring all go through that cache, so they agree on
 * positions. Characters are numbered across the whole text without counting line breaks, and the
 * selection is stored in those numbers.
 */
#include "platform/ui/rich_text.h"

#include <charconv>
#include <cmath>
#include <typeinfo>

#include "platform/core/text.h"
#include "platform/ui/theme.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Accepts only a whole number with nothing after it: "12" passes, while "12px", "" and a value too
// large for int fail.
bool parse_int(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::optional<Color> named_color(std::string_view v) {
  static const std::pair<const char*, Color> names[] = {
      {"white", Color(1, 1, 1)},
      {"black", Color(0, 0, 0)},
      {"red", Color(1, 0, 0)},
      {"green", Color(0, 1, 0)},
      {"blue", Color(0, 0, 1)},
      {"yellow", Color(1, 1, 0)},
      {"gray", Color(0.75f, 0.75f, 0.75f)},
      {"grey", Color(0.75f, 0.75f, 0.75f)},
      {"gold", Color(1, 0.843f, 0)},
  };
  // Names match exactly, in lower case; anything else is tried as a hex colour.
  for (auto& [n, c] : names)
    if (v == n) return c;
  return Color::parse_hex(v);
}
}  // namespace

// Bold and italic are depth counters and colours and sizes are stacks, all independent, so tags
// may overlap: in "[b][color=red]x[/b]y" the y is red but no longer bold. Closing tags with
// nothing open are swallowed without effect.
std::vector<RichSpan> parse_bbcode(std::string_view s) {
  std::vector<RichSpan> out;
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<int> sizes;
  auto style = [&]() {
    RichSpan sp;
    sp.bold = bold > 0;
    sp.italic = italic > 0;
    if (!colors.empty()) sp.color = colors.back();
    if (!sizes.empty()) sp.font_size = sizes.back();
    return sp;
  };
  auto put_text = [&](std::string_view t) {
    if (t.empty()) return;
    RichSpan sp = style();
    // Text in the same style joins the span before it, so "a[lb]b" yields one span, "a[b", and not
    // three that would be shaped apart.
    if (!out.empty() && out.back().kind == RichSpan::Kind::Text && out.back().bold == sp.bold &&
        out.back().italic == sp.italic && out.back().color == sp.color && out.back().font_size == sp.font_size) {
      out.back().text.append(t);
      return;
    }
    sp.text = std::string(t);
    out.push_back(std::move(sp));
  };
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t open = s.find('[', i);
    if (open == std::string_view::npos) {
      put_text(s.substr(i));
      break;
    }
    put_text(s.substr(i, open - i));
    std::size_t close = s.find(']', open + 1);
    if (close == std::string_view::npos) {
      put_text(s.substr(open));
      break;
    }
    std::string_view tag = s.substr(open + 1, close - open - 1);
    std::size_t next = close + 1;
    bool ok = true;
    if (tag == "b")
      ++bold;
    else if (tag == "/b")
      bold = std::max(0, bold - 1);
    else if (tag == "i")
      ++italic;
    else if (tag == "/i")
      italic = std::max(0, italic - 1);
    else if (tag == "lb")
      put_text("[");
    else if (tag == "rb")
      put_text("]");
    else if (tag == "/color") {
      if (!colors.empty()) colors.pop_back();
    } else if (tag == "/font_size") {
      if (!sizes.empty()) sizes.pop_back();
    } else if (tag.rfind("color=", 0) == 0) {
      auto c = named_color(tag.substr(6));
      if (c)
        colors.push_back(*c);
      else
        ok = false;
    } else if (tag.rfind("font_size=", 0) == 0) {
      int n = 0;
      // Sizes outside 1 to 512 are refused, and the tag then shows as plain text.
      if (parse_int(tag.substr(10), n) && n > 0 && n <= 512)
        sizes.push_back(n);
      else
        ok = false;
    } else if (tag == "img" || tag.rfind("img=", 0) == 0) {
      std::size_t end = s.find("[/img]", next);
      Vec2 sz{0, 0};
      // "img=32" sets the width and leaves the height 0, to be worked out in layout(); "img=32x16"
      // sets both, and plain "img" neither.
      if (tag.size() > 4) {
        std::string_view dims = tag.substr(4);
        auto x = dims.find('x');
        int w = 0, h = 0;
        if (x == std::string_view::npos) {
          ok = parse_int(dims, w) && w > 0;
        } else {
          ok = parse_int(dims.substr(0, x), w) && parse_int(dims.substr(x + 1), h) && w >= 0 && h >= 0;
        }
        sz = {static_cast<float>(w), static_cast<float>(h)};
      }
      // The path between the tags is taken raw, so brackets inside it are not parsed. Without a
      // closing tag the opening one shows as text.
      if (ok && end != std::string_view::npos) {
        RichSpan sp = style();
        sp.kind = RichSpan::Kind::Image;
        sp.text = std::string(s.substr(next, end - next));
        sp.image_size = sz;
        out.push_back(std::move(sp));
        next = end + 6;
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    // Resuming just after the bracket, and not after the tag, keeps real tags that the bad one
    // swallowed: in "[x [b]hi[/b]" the first tag reads as "x [b", yet "hi" still comes out bold.
    if (!ok) {
      // Not ours: show the bracket and go on right after it.
      put_text("[");
      next = open + 1;
    }
    i = next;
  }
  return out;
}

std::string bbcode_to_plain(std::string_view markup) {
  std::string out;
  for (const RichSpan& sp : parse_bbcode(markup))
    if (sp.kind == RichSpan::Kind::Text) out += sp.text;
  return out;
}

// Only the opening bracket needs escaping, since a closing one means nothing alone: "a[b]" becomes
// "a[lb]b]", which parses back to "a[b]".
std::string escape_bbcode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '[')
      out += "[lb]";
    else
      out += c;
  }
  return out;
}

void RichTextLabel::set_text(std::string markup) {
  markup_ = std::move(markup);
  spans_ = parse_bbcode(markup_);
  // The text is not part of the layout key, so a width that layout() does not ask for forces the
  // lines to be rebuilt.
  layout_width_ = -2;
  update_minimum_size();
}

void RichTextLabel::append_text(std::string_view markup) {
  // Everything is parsed again, so a tag left open in the earlier markup also styles the added
  // text.
  set_text(markup_ + std::string(markup));
}

std::string RichTextLabel::parsed_text() const {
  return bbcode_to_plain(markup_);
}

int RichTextLabel::total_character_count() const {
  // Line breaks are not drawn, so they do not count; a picture counts as one.
  int n = 0;
  for (const RichSpan& sp : spans_) {
    if (sp.kind == RichSpan::Kind::Image) {
      ++n;
      continue;
    }
    // Counts UTF-8 characters by skipping continuation bytes, so "é" counts once although it takes
    // two bytes.
    for (char c : sp.text)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\n') ++n;
  }
  return n;
}

// Gives the gap between characters nearest to a local point, as a character number: left of a line
// is its start, right of it its end. Returns -1 outside all lines or on a line without atoms.
int RichTextLabel::char_at(Vec2 p) const {
  const auto& ls = layout();
  float y = p.y + scroll_;
  for (const Line& l : ls) {
    if (y < l.y || y >= l.y + l.ascent + l.descent + line_spacing) continue;
    float x0 = 0;
    // The same offset as in draw_text; if the two differ, clicks land beside the glyphs on centred
    // or right-aligned lines.
    if (h_align == HAlign::Center) x0 = std::floor((size().x - l.width) * 0.5f);
    if (h_align == HAlign::Right) x0 = size().x - l.width;
    float x = p.x - x0;
    if (l.atoms.empty()) return -1;
    if (x < 0) return l.atoms.front().first_char;
    for (const Atom& a : l.atoms) {
      if (x >= a.x + a.width) continue;
      if (a.image || a.shaped.glyphs.empty()) return a.first_char + (x - a.x > a.width * 0.5f ? a.chars : 0);
      for (const auto& g : a.shaped.glyphs)
        if (x < a.x + g.x + g.advance) {
          // A cluster is a byte offset into the atom, so it is turned into a count of characters.
          // Past the middle of a glyph the gap after it is chosen: with a glyph at 10 and an
          // advance of 8, x = 13 falls before it and x = 15 after.
          int before = static_cast<int>(utf8_length(std::string_view(a.plain).substr(0, g.cluster)));
          return a.first_char + before + (x - a.x - g.x > g.advance * 0.5f ? 1 : 0);
        }
    }
    const Atom& last = l.atoms.back();
    return last.first_char + last.chars;
  }
  return -1;
}

std::string RichTextLabel::selected_text() const {
  int a = std::min(sel_a_, sel_b_), b = std::max(sel_a_, sel_b_);
  std::string out;
  if (a == b) return out;
  bool first = true;
  for (const Line& l : layout()) {
    for (const Atom& at : l.atoms) {
      int e = at.first_char + at.chars;
      if (e <= a || at.first_char >= b) continue;
      // Only breaks written in the text give a newline; lines made by wrapping are joined. The
      // first selected atom of a line adds it, and never at the start of the result.
      if (!out.empty() && l.hard_break && first) out += '\n';
      first = false;
      int from = std::max(0, a - at.first_char), to = std::min(at.chars, b - at.first_char);
      // The size of the inner cut turns the character offset into a byte offset, so multibyte
      // characters are not split. Pictures have no plain text and add nothing.
      out += utf8_cut(std::string_view(at.plain).substr(utf8_cut(at.plain, static_cast<std::size_t>(from)).size()),
                      static_cast<std::size_t>(to - from));
    }
    first = true;
  }
  return out;
}

const gfx::Font& RichTextLabel::font_for(bool bold, bool italic) const {
  const gfx::FontPtr& base = font ? font : theme().default_font();
  // The variants are derived from one base font, so a change of font or theme font drops them all.
  if (variants_base_ != base.get()) {
    for (auto& v : variants_) v.reset();
    variants_base_ = base.get();
  }
  // Slot 1 is bold, 2 italic and 3 both; slot 0 stays unused because the plain style is the base
  // font itself.
  int k = (bold ? 1 : 0) | (italic ? 2 : 0);
  if (k == 0) return *base;
  if (!variants_[k]) {
    gfx::FontSettings s = base->settings();
    if (bold) {
      // A font with a weight setting gets 300 more, kept within 700 to 900: 300 gives 700, 500
      // gives 800, 700 gives 900. Without one, the strokes are thickened instead.
      if (s.weight > 0)
        s.weight = std::min(900.f, std::max(700.f, s.weight + 300));
      else
        s.embolden = std::max(s.embolden, 0.9f);
    }
    if (italic) s.slant = 0.2f;
    variants_[k] = base->with_settings(s);
  }
  return *variants_[k];
}

const std::vector<RichTextLabel::Line>& RichTextLabel::layout() const {
  float width = autowrap ? size().x : 0;
  // Laid out again when anything it reads changes, not only the width: a colour or a size set
  // after the text was first shown takes effect.
  DrawKey inputs;
  inputs.add(font.get()).add(font_size).add(default_color).add(line_spacing);
  inputs.add(theme().default_font().get()).add(theme().font_size).add(theme().font_color);
  if (width == layout_width_ && inputs.value() == layout_key_) return lines_;
  layout_width_ = width;
  layout_key_ = inputs.value();
  // Old atoms point at fonts that font_for may drop below, so they go first.
  lines_.clear();
  int base_size = font_size > 0 ? font_size : theme().font_size;
  Color base_color = default_color.value_or(theme().font_color);
  // One line always exists, even for empty text, so place() can use the last line unchecked.
  lines_.emplace_back();
  int next_char = 0;
  auto new_line = [&] { lines_.emplace_back(); };
  auto hard_line = [&] {
    lines_.emplace_back();
    lines_.back().hard_break = true;
  };
  auto place = [&](Atom a) {
    Line* l = &lines_.back();
    // At width 100, a 60 wide word after 45 of text moves to a new line, as 105 does not fit. A
    // word too wide for an empty line stays there and sticks out. Width 0 means no wrapping.
    if (width > 0 && !l->atoms.empty() && l->width + a.width > width && !a.space) new_line();
    // Fetched again, since adding a line changes which is last and may move the vector's storage.
    l = &lines_.back();
    if (a.space && l->atoms.empty() && lines_.size() > 1) return;  // no space opening a wrapped line
    // Numbers are given as atoms are placed and run on across lines; selection and hit testing
    // rely on this order.
    a.first_char = next_char;
    next_char += a.chars;
    a.x = l->width;
    l->width += a.width;
    l->ascent = std::max(l->ascent, a.ascent);
    l->descent = std::max(l->descent, a.descent);
    l->atoms.push_back(std::move(a));
  };
  for (const RichSpan& sp : spans_) {
    int fs = sp.font_size > 0 ? sp.font_size : base_size;
    const gfx::Font& f = font_for(sp.bold, sp.italic);
    Color c = sp.color.value_or(base_color);
    if (sp.kind == RichSpan::Kind::Image) {
      Atom a;
      a.image = gfx::texture_cache::get(sp.text);
      Vec2 sz = sp.image_size;
      Vec2 ts = a.image ? a.image->size() : Vec2(0, 0);
      // A missing side follows the picture's proportions: a 64 by 48 texture at width 32 gets
      // height 24. If the texture is absent, one given side makes a square, so the room is still
      // kept.
      if (sz.x <= 0 && sz.y <= 0)
        sz = ts;
      else if (sz.y <= 0)
        sz.y = ts.x > 0 ? sz.x * ts.y / ts.x : sz.x;
      else if (sz.x <= 0)
        sz.x = ts.y > 0 ? sz.y * ts.x / ts.y : sz.y;
      a.image_size = sz;
      a.width = sz.x;
      a.ascent = sz.y;
      // Only the alpha of the text colour applies, so pictures fade with the text but keep their
      // own colours.
      a.color = Color(1, 1, 1, c.a);
      a.chars = 1;
      place(std::move(a));
      continue;
    }
    std::string_view t = sp.text;
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        // An empty line takes the height of the font in force at its break, so a blank line within
        // large text stays tall.
        if (lines_.back().atoms.empty()) {
          lines_.back().ascent = std::max(lines_.back().ascent, f.ascent(fs));
          lines_.back().descent = std::max(lines_.back().descent, f.descent(fs));
        }
        hard_line();
        ++i;
        continue;
      }
      bool sp_run = t[i] == ' ';
      // An atom is a run of only spaces or only other characters; lines can break between atoms
      // but not inside one.
      std::size_t j = i;
      while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == sp_run) ++j;
      Atom a;
      a.font = &f;
      a.shaped = f.shape(t.substr(i, j - i), fs);
      a.width = a.shaped.width;
      a.ascent = f.ascent(fs);
      a.descent = f.descent(fs);
      a.color = c;
      a.space = sp_run;
      a.plain = std::string(t.substr(i, j - i));
      a.chars = static_cast<int>(utf8_length(a.plain));
      place(std::move(a));
      i = j;
    }
  }
  float y = 0;
  const gfx::Font& f0 = font_for(false, false);
  for (Line& l : lines_) {
    // Catches lines with no height yet, such as the one after a final line break or the single
    // line of empty text.
    if (l.ascent == 0 && l.descent == 0) {
      l.ascent = f0.ascent(base_size);
      l.descent = f0.descent(base_size);
    }
    // Trailing spaces do not count for alignment.
    while (!l.atoms.empty() && l.atoms.back().space) {
      // The removed spaces keep their character numbers, so the next line's numbers do not shift.
      l.width -= l.atoms.back().width;
      l.atoms.pop_back();
    }
    l.y = y;
    y += l.ascent + l.descent + line_spacing;
  }
  return lines_;
}

float RichTextLabel::content_height() const {
  const auto& ls = layout();
  if (ls.empty()) return 0;
  const Line& l = ls.back();
  // The spacing after the last line is left out, as nothing follows it.
  return l.y + l.ascent + l.descent;
}

float RichTextLabel::content_width() const {
  float w = 0;
  for (const Line& l : layout()) w = std::max(w, l.width);
  return w;
}

int RichTextLabel::line_count() const {
  return static_cast<int>(layout().size());
}

void RichTextLabel::set_scroll(float y) {
  // With 300 of content in a height of 200 the scroll stays within 0 to 100; content that fits
  // pins it to 0.
  scroll_ = std::clamp(y, 0.f, std::max(0.f, content_height() - size().y));
}

Vec2 RichTextLabel::get_minimum_size() const {
  Vec2 m{0, 0};
  // With autowrap the lines depend on the width given from outside, so no minimum width is asked
  // for.
  if (!autowrap) m.x = std::ceil(content_width());
  if (fit_content) m.y = std::ceil(content_height());
  return m;
}

void RichTextLabel::gui_input(const InputEvent& ev) {
  using T = InputEvent::Type;
  if (selection_enabled) {
    if (ev.type == T::MouseButton && ev.button == MouseButton::Left) {
      ev.accept();
      if (ev.pressed) {
        int c = char_at(ev.position);
        // sel_a_ is the fixed end and sel_b_ follows the mouse, so either may be larger. Setting
        // both equal clears the old selection, and a press that hits no character starts no drag.
        sel_a_ = sel_b_ = std::max(0, c);
        selecting_ = c >= 0;
      } else {
        selecting_ = false;
      }
      return;
    }
    if (ev.type == T::MouseMotion && selecting_) {
      ev.accept();
      if (int c = char_at(ev.position); c >= 0) sel_b_ = c;
      return;
    }
    // With nothing selected, Ctrl+C is not accepted here and the clipboard is left as it was.
    if (ev.type == T::Key && ev.pressed && ev.ctrl && ev.key == static_cast<Key>('c') && sel_a_ != sel_b_) {
      ev.accept();
      os::set_clipboard(selected_text());
      return;
    }
  }
  if (!scroll_active || ev.type != T::MouseButton || !ev.pressed) return;
  float over = content_height() - size().y;
  // When everything fits, the wheel event stays unaccepted.
  if (over <= 0) return;
  if (ev.button == MouseButton::WheelUp) {
    set_scroll(scroll_ - 40 * ev.wheel_factor);
    ev.accept();
  } else if (ev.button == MouseButton::WheelDown) {
    set_scroll(scroll_ + 40 * ev.wheel_factor);
    ev.accept();
  }
}

void RichTextLabel::draw(DrawList& dl) {
  // Must come first: with scroll_following it updates scroll_, which the bar's position below
  // reads.
  draw_text(dl);
  float over = content_height() - size().y;
  if (show_scroll_bar && scroll_active && !fit_content && over > 0) {
    // The bar covers the visible share of the content, but at least 16: a height of 100 over 400
    // of content gives 25. Scrolled to 150 of 300, it starts at 37.5, half of the free 75.
    float h = std::max(16.f, size().y * size().y / content_height());
    float y = (size().y - h) * std::clamp(scroll_ / over, 0.f, 1.f);
    gfx::StyleBox bar{Color(1, 1, 1, 0.35f)};
    bar.set_radius(3);
    dl.style_box(bar, {{size().x - 6, y}, {5, h}});
  }
}

bool RichTextLabel::draw_key(DrawKey& k) const {
  // A subclass gives no key, since its drawing may depend on state not listed here.
  if (typeid(*this) != typeid(RichTextLabel)) return false;
  k.add(markup_).add(font.get()).add(font_size).add(default_color).add(outline_size).add(outline_color);
  k.add(h_align).add(line_spacing).add(autowrap).add(fit_content).add(scroll_following).add(scroll_active);
  k.add(visible_ratio).add(visible_characters).add(show_scroll_bar).add(scroll_).add(sel_a_).add(sel_b_);
  return true;
}

void RichTextLabel::draw_text(DrawList& dl) {
  const auto& ls = layout();
  if (scroll_following) scroll_ = std::max(0.f, content_height() - size().y);
  // The budget is how many characters may still be shown, with -1 for no limit. visible_characters
  // wins over the ratio; a ratio of 0.5 over 11 characters shows 5.
  int budget = visible_characters >= 0
                   ? visible_characters
                   : (visible_ratio >= 1.f
                          ? -1
                          : static_cast<int>(std::floor(std::max(0.f, visible_ratio) * total_character_count())));
  for (const Line& l : ls) {
    float top = l.y - scroll_;
    if (top > size().y) break;
    // Lines scrolled off the top still use up the budget, so scrolling does not change which
    // characters are revealed.
    if (top + l.ascent + l.descent < 0) {
      if (budget >= 0)
        for (const Atom& a : l.atoms) budget = std::max(0, budget - a.chars);
      continue;
    }
    float x0 = 0;
    if (h_align == HAlign::Center) x0 = std::floor((size().x - l.width) * 0.5f);
    if (h_align == HAlign::Right) x0 = size().x - l.width;
    float base = top + l.ascent;
    if (sel_a_ != sel_b_) {
      int sa = std::min(sel_a_, sel_b_), sb = std::max(sel_a_, sel_b_);
      for (const Atom& a : l.atoms) {
        if (a.first_char + a.chars <= sa || a.first_char >= sb) continue;
        float xa = a.x, xb = a.x + a.width;
        // With one glyph per character the highlight can start and end inside the atom: 2 to 4 of
        // "hello" runs from glyph 2 to the left edge of glyph 4. Otherwise, as with ligatures, the
        // whole atom is highlighted.
        if (!a.image && !a.shaped.glyphs.empty() && a.chars == static_cast<int>(a.shaped.glyphs.size())) {
          int from = std::max(0, sa - a.first_char), to = std::min(a.chars, sb - a.first_char);
          xa = a.x + (from < a.chars ? a.shaped.glyphs[static_cast<std::size_t>(from)].x : a.width);
          xb = a.x + (to < a.chars ? a.shaped.glyphs[static_cast<std::size_t>(to)].x : a.width);
        }
        dl.rect({{x0 + xa, top}, {xb - xa, l.ascent + l.descent}}, theme().selection_color);
      }
    }
    for (const Atom& a : l.atoms) {
      if (budget == 0) break;
      if (a.image) {
        dl.texture_rect(a.image, {{x0 + a.x, base - a.image_size.y}, a.image_size}, a.color);
        if (budget > 0) --budget;
        continue;
      }
      if (a.space || !a.font) {
        if (budget > 0) budget = std::max(0, budget - a.chars);
        continue;
      }
      // A copy, because the cached atom must keep all its glyphs for later frames, when more may
      // be revealed.
      gfx::ShapedText st = a.shaped;
      if (budget >= 0 && static_cast<int>(st.glyphs.size()) > budget)
        st.glyphs.resize(static_cast<std::size_t>(budget));
      a.font->draw_shaped(dl, {x0 + a.x, base}, st, a.color, outline_size, outline_color);
      if (budget > 0) budget = std::max(0, budget - a.chars);
    }
  }
}

}  // namespace platform::ui
