/*
 * Splits plain text into measured lines and shortens text to a width. Each paragraph between line
 * breaks is shaped once as a whole, and its wrapped lines are cut out of that one shaping. The
 * byte ranges handed out count from the start of the whole source text, while glyph positions
 * count from the start of their own line.
 */
#include "platform/ui/text_layout.h"

#include "platform/core/text.h"

namespace platform::ui {

namespace {
// Takes the glyphs from g0 up to but not including g1 and shifts them so the first starts at 0.
// Glyphs at 30 and 40, the last 10 wide, come out at 0 and 10 with a width of 20.
gfx::ShapedText slice(const gfx::ShapedText& st, std::size_t g0, std::size_t g1) {
  gfx::ShapedText out;
  out.size = st.size;
  if (g0 >= g1) return out;
  float x0 = st.glyphs[g0].x;
  for (std::size_t i = g0; i < g1; ++i) {
    gfx::ShapedGlyph g = st.glyphs[i];
    g.x -= x0;
    out.glyphs.push_back(g);
  }
  const auto& last = st.glyphs[g1 - 1];
  out.width = last.x - x0 + last.advance;
  return out;
}

// Clusters are byte offsets within this paragraph; adding base, the paragraph's own offset, turns
// them into offsets in the whole text.
void wrap_paragraph(const gfx::Font& font, std::string_view text, std::size_t base, int size, float width,
                    std::vector<TextLine>& out) {
  gfx::ShapedText st = font.shape(text, size);
  if (width <= 0 || st.width <= width || st.glyphs.empty()) {
    out.push_back({base, base + text.size(), std::move(st)});
    return;
  }
  std::size_t n = st.glyphs.size();
  std::size_t start = 0;
  while (start < n) {
    // Skip spaces that open a wrapped line.
    while (start < n && text[st.glyphs[start].cluster] == ' ') ++start;
    if (start >= n) break;
    float x0 = st.glyphs[start].x;
    std::size_t brk = 0;  // glyph index of the last space in the line (0: none)
    std::size_t i = start;
    for (; i < n; ++i) {
      const auto& g = st.glyphs[i];
      if (text[g.cluster] == ' ') brk = i;
      // The test i > start lets a line hold at least one glyph however narrow the width, so start
      // moves on every round and the loop ends.
      if (g.x + g.advance - x0 > width && i > start) break;
    }
    std::size_t end;
    std::size_t next;
    if (i >= n) {
      end = next = n;
    } else if (brk > start) {
      // If the overflowing glyph is itself a space, brk is that glyph and the word before it stays
      // whole on this line. The space broken at belongs to neither line.
      end = brk;
      next = brk + 1;
    } else {
      end = next = i;  // one long word: break between characters
    }
    std::size_t b0 = st.glyphs[start].cluster;
    std::size_t b1 = end < n ? st.glyphs[end].cluster : text.size();
    // Trailing spaces do not count toward the line.
    std::size_t e = end;
    while (e > start && text[st.glyphs[e - 1].cluster] == ' ') --e;
    out.push_back({base + b0, base + b1, slice(st, start, e)});
    start = next;
  }
}
}  // namespace

std::vector<TextLine> layout_text(const gfx::Font& font, std::string_view text, int size, float wrap_width) {
  std::vector<TextLine> out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t nl = text.find('\n', pos);
    std::string_view para = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // An empty paragraph still makes a line, so "a\n\nb" gives three lines and an empty text gives
    // one.
    if (para.empty()) {
      TextLine l;
      l.begin = l.end = pos;
      l.shaped.size = size;
      out.push_back(std::move(l));
    } else {
      wrap_paragraph(font, para, pos, size, wrap_width, out);
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

std::string ellipsize(const gfx::Font& font, std::string_view text, int size, float width) {
  if (font.width(text, size) <= width) return std::string(text);
  static const std::string dots = "…";
  float dw = font.width(dots, size);
  std::string s(text);
  std::size_t n = utf8_length(s);
  // Binary search on the number of characters kept.
  std::size_t lo = 0, hi = n;
  // Keeps lo at a count known to fit, or 0. Rounding mid up makes lo advance: with lo 3 and hi 4,
  // mid is 4. When nothing fits beside the dots, lo stays 0 and the dots are returned alone.
  while (lo < hi) {
    std::size_t mid = (lo + hi + 1) / 2;
    if (font.width(utf8_cut(s, mid), size) + dw <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  std::string kept = utf8_cut(s, lo);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept + dots;
}

}  // namespace platform::ui
