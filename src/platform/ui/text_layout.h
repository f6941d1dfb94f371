// Line layout of plain text: explicit line breaks, word wrapping at a width (a word wider than
// the width is broken between characters), and ellipsis when text does not fit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"

namespace platform::ui {

struct TextLine {
  std::size_t begin = 0, end = 0;  // byte range in the source text
  gfx::ShapedText shaped;          // glyph x positions start at 0
};

// wrap_width <= 0: no wrapping.
std::vector<TextLine> layout_text(const gfx::Font& font, std::string_view text, int size, float wrap_width);
// The text cut so that it and a trailing "…" fit in width (the whole text when it fits).
std::string ellipsize(const gfx::Font& font, std::string_view text, int size, float width);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

}  // namespace platform::ui
