// Rich text: the markup [b] [i] [color=#rrggbb] [font_size=N] [img=WxH]path[/img] [lb] [rb], its
// parser, an escaping helper for texts from outside (player names, chat), and the widget that lays
// it out with word wrap, inline pictures, an outline, following the end and partial reveal.
//
// Unknown or malformed tags are shown as written; closing tags without an opening one are dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {

struct RichSpan {
  enum class Kind { Text, Image };
  Kind kind = Kind::Text;
  std::string text;  // Text: the characters; Image: the resource path
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;
  int font_size = 0;      // 0: the widget's
  Vec2 image_size{0, 0};  // 0 on an axis: from the picture (keeping its aspect)
  bool operator==(const RichSpan&) const = default;
};

std::vector<RichSpan> parse_bbcode(std::string_view markup);
// Text as the reader sees it (tags gone, [lb] and [rb] as brackets, pictures left out).
std::string bbcode_to_plain(std::string_view markup);
// Makes any text safe inside markup: it then shows exactly as given.
std::string escape_bbcode(std::string_view text);

class RichTextLabel : public Control {
 public:
  RichTextLabel() : Control("RichTextLabel") {
    mouse_filter = MouseFilter::Pass;
    clip_contents = true;
  }
  explicit RichTextLabel(std::string markup) : RichTextLabel() { set_text(std::move(markup)); }

  void set_text(std::string markup);
  void append_text(std::string_view markup);
  void clear() { set_text({}); }
  const std::string& text() const { return markup_; }
  std::string parsed_text() const;
  int total_character_count() const;  // characters plus one per picture

  gfx::FontPtr font;  // null: the theme's
  int font_size = 0;
  std::optional<Color> default_color;
  float outline_size = 0;
  Color outline_color{0, 0, 0, 1};
  HAlign h_align = HAlign::Left;
  float line_spacing = 0;
  bool autowrap = true;
  bool fit_content = false;       // minimum height = the content's height
  bool scroll_following = false;  // keep the end in view
  bool scroll_active = true;      // the wheel scrolls when content overflows
  float visible_ratio = 1.f;
  int visible_characters = -1;  // -1: all (overrides visible_ratio when set)

  float content_height() const;
  float content_width() const;
  float scroll() const { return scroll_; }
  void set_scroll(float y);
  int line_count() const;

  // Selection with the mouse (off by default); Ctrl+C copies it.
  bool selection_enabled = false;
  void set_selection_enabled(bool on) {
    selection_enabled = on;
    focus_mode = on ? FocusMode::Click : FocusMode::None;
  }
  std::string selected_text() const;
  void select_chars(int from, int to) {
    sel_a_ = from;
    sel_b_ = to;
  }
  void deselect() { sel_a_ = sel_b_ = 0; }
  // The character under a point (local coordinates), or -1.
  int char_at(Vec2 local) const;
  bool show_scroll_bar = true;

  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& ev) override;
  void draw(DrawList& dl) override;
  bool draw_key(DrawKey& k) const override;

 private:
  struct Atom {
    const gfx::Font* font = nullptr;
    gfx::ShapedText shaped;
    gfx::TexturePtr image;
    Vec2 image_size{0, 0};
    Color color;
    float x = 0, width = 0;
    float ascent = 0, descent = 0;
    bool space = false;
    int chars = 0;
    int first_char = 0;  // index of its first character in the whole text
    std::string plain;   // its characters (empty for a picture)
  };
  struct Line {
    std::vector<Atom> atoms;
    float width = 0, ascent = 0, descent = 0, y = 0;
    bool hard_break = false;  // begins after a line break of the text
  };
  const std::vector<Line>& layout() const;
  void draw_text(DrawList& dl);
  const gfx::Font& font_for(bool bold, bool italic) const;

  std::string markup_;
  std::vector<RichSpan> spans_;
  mutable std::vector<Line> lines_;
  mutable float layout_width_ = -2;
  mutable std::uint64_t layout_key_ = 0;  // what the layout was made from, besides the width
  mutable gfx::FontPtr variants_[4];
  mutable const gfx::Font* variants_base_ = nullptr;
  float scroll_ = 0;
  int sel_a_ = 0, sel_b_ = 0;
  bool selecting_ = false;
};

}  // namespace platform::ui
