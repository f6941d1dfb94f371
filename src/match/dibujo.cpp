/*
 * Places text by measuring it first and turning a box or a baseline point into the rounded
 * position Font::draw takes. It also converts hues to colours, closes arcs into rings and hands
 * out two fonts.
 */
#include "match/dibujo.h"

#include <cmath>

#include "ui_kit/paleta.h"

namespace match {

void texto_en(DrawList& dl, const Font& f, std::string_view text, int size, const Color& color, const Rect& r,
              bool vcentro, float outline, const Color& outline_color) {
  if (text.empty()) return;
  float w = f.width(text, size);
  float x = r.left() + (r.size.x - w) / 2;
  float y = vcentro ? r.center().y - f.line_height(size) / 2 : r.top();
  f.draw(dl, {std::round(x), std::round(y)}, text, size, color, outline, outline_color);
}

void texto_base(DrawList& dl, const Font& f, std::string_view text, int size, const Color& color, float x, float y,
                float outline, const Color& outline_color) {
  if (text.empty()) return;
  float w = f.width(text, size);
  f.draw(dl, {std::round(x - w / 2), std::round(y - f.ascent(size))}, text, size, color, outline, outline_color);
}

// The integer part of h * 6 picks a sixth of the wheel and f is the position inside it. With h =
// 0.5, s = v = 1: i = 3, p = 0, q = 1, giving (0, 1, 1). At h = 1 the modulo wraps 6 to case 0,
// the same red as h = 0.
Color hsv(float h, float s, float v, float a) {
  float i = std::floor(h * 6), f = h * 6 - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (int(i) % 6) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

const Font& numero() {
  static auto f = P::numero();
  return *f;
}

const Font& texto() {
  static auto f = P::texto();
  return *f;
}

void anillo(DrawList& dl, Vec2 c, float r, int segmentos, const Color& col, float ancho) {
  dl.arc(c, r, 0.f, 6.2831853f, segmentos, col, ancho, true);
}

}  // namespace match
