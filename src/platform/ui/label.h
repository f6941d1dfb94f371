// Label: one or more lines of plain text with alignment, word wrap, a visible line limit with
// ellipsis, overrun ellipsis, an outline and a partial reveal.
#pragma once

#include <string>

#include "platform/gfx/font.h"
#include "platform/ui/control.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {

class Label : public Control {
 public:
  Label() : Control("Label") { mouse_filter = MouseFilter::Ignore; }
  explicit Label(std::string t) : Label() { text_ = std::move(t); }

  const std::string& text() const { return text_; }
  void set_text(std::string t);

  gfx::FontPtr font;  // null: the theme's
  int font_size = 0;  // 0: the theme's
  std::optional<Color> color;
  float outline_size = 0;
  Color outline_color{0, 0, 0, 1};
  HAlign h_align = HAlign::Left;
  VAlign v_align = VAlign::Top;
  bool autowrap = false;
  int max_lines = -1;     // lines shown at most (-1: all)
  bool ellipsis = false;  // cut lines wider than the label with "…"
  bool uppercase = false;
  float line_spacing = 0;
  float visible_ratio = 1.f;  // share of the characters drawn (typewriter reveal)
  // Setters that also ask for a new layout.
  void set_font_size(int s) {
    font_size = s;
    invalidate();
  }
  void set_autowrap(bool on) {
    autowrap = on;
    invalidate();
  }
  void invalidate();

  const gfx::Font& used_font() const;
  int used_size() const;
  int line_count() const;
  float text_width() const;  // widest line

  Vec2 get_minimum_size() const override;
  void draw(DrawList& dl) override;
  bool draw_key(DrawKey& k) const override;

 protected:
  void add_label_key(DrawKey& k) const;

 private:
  const std::vector<TextLine>& lines() const;
  std::string text_;
  mutable std::vector<TextLine> cache_;
  mutable std::string cache_text_;
  mutable float cache_width_ = -1;
  mutable int cache_size_ = -1;
  mutable const gfx::Font* cache_font_ = nullptr;
};

}  // namespace platform::ui
