// Buttons: a pressable control with per-state styles and text colours, optionally flat, a
// toggle, or disabled; CheckBox is a toggle drawn as a box with a tick.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {

class Button : public Control {
 public:
  Button();
  explicit Button(std::string t) : Button() { text_ = std::move(t); }

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  gfx::TexturePtr icon;
  Vec2 icon_size{0, 0};  // 0: the texture's size
  float icon_separation = 6;

  bool flat = false;  // no style box unless hovered or pressed styles say so
  bool toggle_mode = false;
  bool disabled = false;
  bool clip_text = false;  // the text may be cut: the minimum width ignores it
  bool ellipsis = false;   // with clip_text, cut with "…"
  HAlign alignment = HAlign::Center;
  bool button_pressed() const { return on_; }
  // Changes the toggle state; emits toggled unless silent.
  void set_pressed(bool on, bool silent = false);
  void set_disabled(bool d);

  // Per-state looks (unset: the theme's).
  std::optional<gfx::StyleBox> style_normal, style_hover, style_pressed, style_disabled, style_focus;
  std::optional<Color> font_color, font_hover_color, font_pressed_color, font_disabled_color;
  gfx::FontPtr font;
  int font_size = 0;
  float outline_size = 0;
  Color outline_color{0, 0, 0, 1};

  enum class State { Normal, Hover, Pressed, Disabled };
  State draw_state() const;
  bool is_held() const { return held_; }

  Signal<> pressed;      // a full click (or Enter/Space with the focus)
  Signal<bool> toggled;  // toggle mode: the new state
  Signal<> button_down, button_up;

  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& ev) override;
  void pointer_cancelled() override { held_ = false; }
  void draw(DrawList& dl) override;
  bool draw_key(DrawKey& k) const override;

  const gfx::Font& used_font() const;
  int used_size() const;

 protected:
  void add_button_key(DrawKey& k) const;
  const gfx::StyleBox& style_for(State s) const;
  void activate();
  std::string text_;
  bool on_ = false;
  bool held_ = false;
};

class CheckBox : public Button {
 public:
  CheckBox();
  explicit CheckBox(std::string t) : CheckBox() { text_ = std::move(t); }
  float box_size = 20;
  Color box_color{0.035f, 0.043f, 0.086f, 0.9f};
  Color check_color{1.f, 0.843f, 0.369f, 1.f};
  Vec2 get_minimum_size() const override;
  void draw(DrawList& dl) override;
};

}  // namespace platform::ui
