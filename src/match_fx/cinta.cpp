/*
 * Measures, builds and paints the announcement ribbon. `crear` fills in the texts and form and
 * fixes the size from them; `draw` then derives the bands, title, diamonds and subtitle from the
 * current size and fields on each call. Nothing is cached, but the height is set once, so a
 * subtitle added afterwards needs a new size.
 */
#include "match_fx/cinta.h"

#include "platform/core/text.h"
#include "ui_kit/paleta.h"

namespace match_fx {

using gfx::Color;
using gfx::Vec2;

Cinta::Cinta() : platform::ui::Control("Cinta") {
  mouse_filter = platform::ui::MouseFilter::Ignore;
}

float Cinta::alto(bool grande, bool con_sub) {
  if (grande) return con_sub ? 136.f : 118.f;
  return con_sub ? 92.f : 82.f;
}

// Counts characters, not bytes, so accents do not shrink a title. Past 14, 64 becomes 52 and 44
// becomes 36.
int Cinta::tam_titulo(bool grande, const std::string& titulo) {
  int base = grande ? 64 : 44;
  return platform::utf8_length(titulo) > 14 ? int(0.82f * float(base)) : base;
}

namespace {
// A band across the whole width: clear at the ends, at alpha A from a fifth to four fifths.
void banda(gfx::DrawList& dl, float w, float y0, float y1, Color c, float A) {
  // Neighbouring quads share an edge and its alpha, so no seam shows.
  float xs[4] = {0, 0.2f * w, 0.8f * w, w};
  float as[4] = {0, A, A, 0};
  for (int i = 0; i < 3; ++i) {
    const Vec2 p[4] = {{xs[i], y0}, {xs[i + 1], y0}, {xs[i + 1], y1}, {xs[i], y1}};
    const Color k[4] = {c.with_alpha(as[i]), c.with_alpha(as[i + 1]), c.with_alpha(as[i + 1]), c.with_alpha(as[i])};
    dl.polygon(p, k);
  }
}
}  // namespace

void Cinta::draw(gfx::DrawList& dl) {
  Vec2 s = size();
  float w = s.x, h = s.y;
  // The shadow comes first and reaches 10 below the control's own height.
  banda(dl, w, 6, h + 10, Color(0, 0, 0, 1), 0.45f);
  banda(dl, w, 0, h, Color(0.04f, 0.035f, 0.07f, 1), 0.96f);
  banda(dl, w, 0, 3, col, 1.f);
  banda(dl, w, h - 3, h, col, 1.f);
  banda(dl, w, 3, 6, col, 0.35f);
  banda(dl, w, h - 6, h - 3, col, 0.35f);

  int tam = tam_titulo(grande, titulo);
  // 0.36 of the letter size lowers the baseline so the capitals look centred: 82 high at size 44
  // gives 41 + 15.84.
  float base = (sub.empty() ? h * 0.5f : h * 0.44f) + 0.36f * float(tam);
  auto fuente = P::negra();
  auto forma = fuente->shape(titulo, tam);
  Vec2 o{(w - forma.width) * 0.5f, base};
  // Glow, dark outline, then fill: each pass covers the middle of the one before.
  fuente->draw_shaped(dl, o, forma, col.with_alpha(0.22f), 14, col.with_alpha(0.22f));
  fuente->draw_shaped(dl, o, forma, Color(0.05f, 0.03f, 0.02f, 0.9f), 4, Color(0.05f, 0.03f, 0.02f, 0.9f));
  fuente->draw_shaped(dl, o, forma, Color::hex("#fff9ee"));

  float medio = base - 0.36f * float(tam), semi = grande ? 9.f : 7.f, hueco = grande ? 30.f : 22.f;
  float linea = grande ? 90.f : 60.f;
  for (float lado : {-1.f, 1.f}) {
    float cx = w * 0.5f + lado * (forma.width * 0.5f + hueco);
    const Vec2 r[4] = {{cx, medio - semi}, {cx + semi, medio}, {cx, medio + semi}, {cx - semi, medio}};
    dl.polygon(r, col);
    float x0 = cx + lado * (semi + 6);
    dl.line({x0, medio}, {x0 + lado * linea, medio}, col, 2);
  }
  if (!sub.empty()) {
    auto f = P::texto();
    int ts = grande ? 22 : 18;
    auto st = f->shape(sub, ts);
    f->draw_shaped(dl, {(w - st.width) * 0.5f, 0.82f * h}, st, Color::hex("#ece4d0"));
  }
}

std::unique_ptr<Cinta> crear(const std::string& t, const std::string& s, Color c, bool es_grande, float ancho) {
  auto r = std::make_unique<Cinta>();
  r->titulo = t;
  r->sub = s;
  r->col = c;
  r->grande = es_grande;
  float h = Cinta::alto(es_grande, !s.empty());
  r->set_custom_minimum_size({ancho, h});
  r->set_size({ancho, h});
  return r;
}

}  // namespace match_fx
