// Text fields: LineEdit (one line: max length, placeholder, secret, read-only, clear button,
// submit on Enter, clipboard) and TextEdit (several lines; Enter breaks the line).
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/control.h"

namespace platform::ui {

class LineEdit : public Control {
 public:
  LineEdit();

  const std::string& text() const { return text_; }
  // Replaces the text (cut to max_length); emits nothing, like a program change should.
  void set_text(std::string t);
  void clear() { set_text({}); }

  std::string placeholder;
  int max_length = 0;  // characters; 0: no limit
  bool secret = false;
  std::string secret_char = "•";
  bool editable = true;
  bool clear_button = false;
  bool select_all_on_focus = false;
  gfx::FontPtr font;
  int font_size = 0;
  std::optional<Color> font_color;
  std::optional<gfx::StyleBox> style_normal, style_focus, style_read_only;

  std::size_t caret() const { return caret_; }  // byte offset
  void set_caret(std::size_t byte);
  void select_all();
  bool has_selection() const { return sel_a_ != sel_b_; }
  std::string selected_text() const;
  // Inserts at the caret as typed (replacing the selection, cut to max_length); emits text_changed.
  void insert_text(std::string_view s);

  Signal<const std::string&> text_changed;
  Signal<const std::string&> text_submitted;

  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& ev) override;
  void draw(DrawList& dl) override;

 protected:
  virtual bool multiline() const { return false; }
  const gfx::Font& used_font() const;
  int used_size() const;
  const gfx::StyleBox& used_style() const;
  // Draws the field's style box; returns the content rect.
  Rect draw_frame(DrawList& dl) const;
  std::string shown_text() const;
  void erase_selection();
  void changed();
  std::size_t caret_from_point(Vec2 local) const;
  void move_caret_vertically(int dir);

  std::string text_;
  std::size_t caret_ = 0;
  std::size_t sel_a_ = 0, sel_b_ = 0;
  float scroll_x_ = 0;
  bool just_focused_ = false;
};

class TextEdit : public LineEdit {
 public:
  TextEdit() {
    name = "TextEdit";
    clip_contents = true;
  }
  Vec2 get_minimum_size() const override;
  void draw(DrawList& dl) override;

 protected:
  bool multiline() const override { return true; }
};

}  // namespace platform::ui
