// Defaults every widget falls back on: the body font and size, text colours and the plain styles.
// Game code replaces them once at start-up (its palette and fonts) or per widget.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/stylebox.h"

namespace platform::ui {

// The look of a scroll bar: the track along the edge, whose content margins across the bar make the
// bar's thickness, and the thumb in its three states, whose margins along the bar make its shortest
// length.
struct ScrollBarStyle {
  gfx::StyleBox track, thumb, thumb_hover, thumb_pressed;
  float thickness(bool vertical) const {
    return vertical ? track.margin_left() + track.margin_right() : track.margin_top() + track.margin_bottom();
  }
  float min_thumb(bool vertical) const {
    return vertical ? thumb.margin_top() + thumb.margin_bottom() : thumb.margin_left() + thumb.margin_right();
  }
};

struct Theme {
  gfx::FontPtr font;  // null until first use: then the body font (Albert Sans 500, DejaVu Sans behind)
  int font_size = 16;
  gfx::Color font_color{0.953f, 0.918f, 0.824f, 1.f};
  gfx::Color font_hover_color{1.f, 0.843f, 0.369f, 1.f};
  gfx::Color font_disabled_color{0.6f, 0.6f, 0.6f, 0.6f};
  gfx::Color placeholder_color{0.953f, 0.918f, 0.824f, 0.45f};
  gfx::Color selection_color{0.37f, 0.83f, 1.f, 0.35f};
  gfx::Color caret_color{1, 1, 1, 1};
  gfx::StyleBox button_normal, button_hover, button_pressed, button_disabled, button_focus;
  gfx::StyleBox field_normal, field_focus, field_read_only;
  gfx::StyleBox popup_panel;
  // Scroll bars drawn with styles (unset: the thin bar each scroll view draws on its own).
  std::optional<ScrollBarStyle> scroll_v, scroll_h;
  // Names of the looks installed over the defaults, so that code installs each one once.
  std::vector<std::string> marks;
  bool has_mark(std::string_view m) const {
    for (auto& x : marks)
      if (x == m) return true;
    return false;
  }

  const gfx::FontPtr& default_font();
};

Theme& theme();

}  // namespace platform::ui
