/*
 * Builds the default look when it is first asked for and keeps it as one shared object that
 * callers may change. The widget styles are copies of one base box with the differences applied,
 * and the body font is loaded separately, on first need.
 */
#include "platform/ui/theme.h"

namespace platform::ui {

namespace {
// The order counts: the button states copy base once it is complete, and the focus, read-only and
// popup styles copy field_normal after its own changes.
Theme make_theme() {
  Theme t;
  gfx::StyleBox base;
  base.bg = gfx::Color(0.114f, 0.133f, 0.22f, 0.95f);
  base.set_border(2).set_radius(8).set_content_margin(10);
  // Comes after set_content_margin, which would otherwise overwrite the 6 with 10.
  base.content_top = base.content_bottom = 6;
  base.border_color = gfx::Color(0.788f, 0.635f, 0.29f, 1.f);
  t.button_normal = base;
  t.button_hover = base;
  t.button_hover.border_color = gfx::Color(1.f, 0.843f, 0.369f, 1.f);
  t.button_pressed = base;
  t.button_pressed.bg = gfx::Color(0.035f, 0.043f, 0.086f, 0.95f);
  t.button_disabled = base;
  t.button_disabled.border_color = gfx::Color(0.478f, 0.361f, 0.133f, 1.f);
  t.button_disabled.bg.a = 0.6f;
  t.button_focus = base;
  t.button_focus.draw_center = false;
  t.button_focus.bg.a = 0;
  t.field_normal = base;
  t.field_normal.bg = gfx::Color(0.035f, 0.043f, 0.086f, 0.9f);
  t.field_normal.set_border(1).set_radius(6);
  t.field_normal.content_left = t.field_normal.content_right = 8;
  t.field_normal.content_top = t.field_normal.content_bottom = 5;
  t.field_focus = t.field_normal;
  t.field_focus.border_color = gfx::Color(1.f, 0.843f, 0.369f, 1.f);
  t.field_read_only = t.field_normal;
  t.field_read_only.bg.a = 0.5f;
  t.popup_panel = t.field_normal;
  t.popup_panel.set_content_margin(4);
  t.popup_panel.shadow_size = 8;
  t.popup_panel.shadow_color = gfx::Color(0, 0, 0, 0.5f);
  return t;
}
}  // namespace

Theme& theme() {
  static Theme t = make_theme();
  return t;
}

const gfx::FontPtr& Theme::default_font() {
  // A font set before the first call is kept, and the files are then not loaded.
  if (!font)
    font = gfx::Font::load({"assets/fonts/albert-sans-wght.woff2", "assets/fonts/albert-sans-ext-wght.woff2"},
                           {.weight = 500});
  return font;
}

}  // namespace platform::ui
