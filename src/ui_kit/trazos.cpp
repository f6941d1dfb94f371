/*
 * Places text and pictures by plain geometry and hands them to the draw list. The text helpers all
 * end in en_linea, which shapes the string and aligns it; the picture helpers take their rectangle
 * from encajar or region_que_cubre.
 */
#include "ui_kit/trazos.h"

#include <cmath>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/geometry.h"

namespace trazos {

using platform::gfx::ShapedText;
using platform::gfx::Transform2D;

void en_linea(DrawList& dl, const FontPtr& f, std::string_view t, int tam, Vec2 base, Color c, Alinear al,
              float contorno, Color c_contorno) {
  if (!f || t.empty() || tam <= 0) return;
  ShapedText st = f->shape(t, tam);
  // With base.x at 100 and a width of 60, the text starts at 70 when centred and at 40 when
  // right-aligned.
  if (al == Alinear::Centro) base.x -= st.width * 0.5f;
  if (al == Alinear::Derecha) base.x -= st.width;
  f->draw_shaped(dl, base, st, c, contorno, c_contorno);
}

void en_caja(DrawList& dl, const FontPtr& f, std::string_view t, int tam, const Rect& caja, Color c, Alinear al,
             float contorno, Color c_contorno) {
  if (!f) return;
  float asc = f->ascent(tam), desc = f->descent(tam);
  // Centres ascent and descent together: with a middle of 50, ascent 16 and descent 4, the
  // baseline is 56 and the text spans 40 to 60.
  float y = caja.center().y + (asc - desc) * 0.5f;
  float x = al == Alinear::Izquierda ? caja.left() : al == Alinear::Centro ? caja.center().x : caja.right();
  en_linea(dl, f, t, tam, {x, y}, c, al, contorno, c_contorno);
}

void hacia_arriba(DrawList& dl, const FontPtr& f, std::string_view t, int tam, Vec2 base, Color c) {
  if (!f || t.empty()) return;
  // The rotation applies first, about the origin, and the translation then carries the text to
  // base; swapped, base itself would be rotated.
  dl.push_transform(Transform2D::translation(base) * Transform2D::rotation(-1.5707963f));  // a quarter turn
  en_linea(dl, f, t, tam, {0, 0}, c);
  dl.pop_transform();
}

std::string recortar(const FontPtr& f, std::string_view t, int tam, float ancho) {
  std::string s(t);
  if (!f || f->width(s, tam) <= ancho) return s;
  std::size_t n = platform::utf8_length(s);
  while (n > 2) {
    --n;
    std::string cut = platform::utf8_cut(s, n) + "…";
    if (f->width(cut, tam) <= ancho || n <= 2) return cut;
  }
  return platform::utf8_cut(s, n) + "…";
}

int tam_que_cabe(const FontPtr& f, std::string_view t, int tam, float ancho, int minimo) {
  while (f && tam > minimo && f->width(t, tam) > ancho) --tam;
  // This is minimo even if the text is still too wide there.
  return tam;
}

Rect encajar(Vec2 tam, const Rect& caja) {
  if (tam.x <= 0 || tam.y <= 0) return caja;
  float k = std::min(caja.size.x / tam.x, caja.size.y / tam.y);
  Vec2 s = tam * k;
  return {caja.center() - s * 0.5f, s};
}

Rect region_que_cubre(Vec2 tam, const Rect& caja) {
  if (tam.x <= 0 || tam.y <= 0 || caja.empty()) return {{0, 0}, tam};
  // The larger ratio leaves no gap: a 200x100 picture over a 50x50 box gives k = 0.5 and the
  // 100x100 region starting at x = 50.
  float k = std::max(caja.size.x / tam.x, caja.size.y / tam.y);
  Vec2 s = caja.size / k;
  return {(tam - s) * 0.5f, s};
}

void imagen_encajada(DrawList& dl, const TexturePtr& t, const Rect& caja, Color c) {
  if (t) dl.texture_rect(t, encajar(t->size(), caja), c);
}

void imagen_cubriendo(DrawList& dl, const TexturePtr& t, const Rect& caja, Color c) {
  if (t) dl.texture_rect(t, caja, c, region_que_cubre(t->size(), caja));
}

Color hsv(float h, float s, float v, float a) {
  h = h - std::floor(h);
  float k[3] = {5, 3, 1};
  float ch[3];
  for (int i = 0; i < 3; ++i) {
    // For h = 0 the three x are 5, 3 and 1, so red stays at v and the others drop to v - v * s.
    float x = std::fmod(k[i] + h * 6.f, 6.f);
    ch[i] = v - v * s * std::clamp(std::min(x, 4.f - x), 0.f, 1.f);
  }
  return {ch[0], ch[1], ch[2], a};
}

void engranaje(DrawList& dl, Vec2 c, float r, float giro, Color col) {
  constexpr float PASO = 2 * 3.14159265f / 16.f;
  std::vector<Vec2> g;
  g.reserve(32);
  for (int k = 0; k < 16; ++k) {
    float rr = k % 2 == 0 ? 1.35f * r : r;
    float a0 = giro + PASO * static_cast<float>(k) - PASO / 2, a1 = a0 + PASO;
    // Both points of a step share one radius, and the next step starts at this angle, which makes
    // the flanks radial.
    g.push_back(c + Vec2{std::cos(a0), std::sin(a0)} * rr);
    g.push_back(c + Vec2{std::cos(a1), std::sin(a1)} * rr);
  }
  dl.polygon(g, col);
}

}  // namespace trazos
