// Small drawing helpers shared by the table's widgets: text placed by its box, rings and discs,
// and hex colours written once.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "ui_kit/pasos.h"

namespace match {

using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Font;
using platform::gfx::Rect;
using platform::gfx::Vec2;

inline Color hex(std::string_view s) {
  return Color::hex(s);
}

// What a slow pulse shows of a time that runs every frame: the time at the kit's last step
// (ui_kit/pasos.h), so that between two steps what pulses from it is drawn as it was.
class AlPaso {
 public:
  double operator()(double ahora) {
    if (auto p = pasos::paso(); p != paso_) {
      paso_ = p;
      visto_ = ahora;
    }
    return visto_;
  }

 private:
  std::int64_t paso_ = -1;
  double visto_ = 0;
};

// Text centred horizontally in r with its vertical middle on r's centre (or its top at r.top when
// !vcentro). An outline > 0 is drawn around the glyphs in outline_color.
void texto_en(DrawList& dl, const Font& f, std::string_view text, int size, const Color& color, const Rect& r,
              bool vcentro = true, float outline = 0, const Color& outline_color = Color(0, 0, 0, 1));
// Text whose horizontal centre is x and whose baseline is y.
void texto_base(DrawList& dl, const Font& f, std::string_view text, int size, const Color& color, float x, float y,
                float outline = 0, const Color& outline_color = Color(0, 0, 0, 1));
// A ring: a closed arc of the whole circle.
void anillo(DrawList& dl, Vec2 c, float r, int segmentos, const Color& col, float ancho);

// A colour from hue, saturation and value (each 0..1).
Color hsv(float h, float s, float v, float a = 1.f);
// The fonts of the table's numbers (Cinzel Black) and of its body text.
const Font& numero();
const Font& texto();

}  // namespace match
