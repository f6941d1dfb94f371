/*
 * Draws the effect shapes from their public members as they stand at each draw, in coordinates
 * local to the control, so an effect animates a shape by writing those members between frames.
 * Volador has the most state: poner fixes its size and pivot, girar its squash and picture, and
 * the shadow is worked out from those plus the height. Rayo also reads the loop's clock for its
 * pulsing ends, and Seguidor is the one with a process step, which moves it and decides when it
 * goes.
 */
#include "match_fx/formas.h"

#include <algorithm>
#include <cmath>

#include "match_fx/efectos.h"
#include "platform/core/loop.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sprites.h"

namespace match_fx {

namespace {
constexpr float PI = 3.14159265f;
constexpr float TAU = 6.2831853f;

float frac(float x) {
  return x - std::floor(x);
}
}  // namespace

// ---- Rayos

float Rayos::factor(int i, float semilla) {
  // A cheap repeatable hash: the same ray and seed give the same length on every draw, so the
  // burst doesn't flicker. trunc keeps the sign, so h lies between -1 and 1 and the factor between
  // 0.2 and 1; ray 0 with seed 0 gives exactly 0.6.
  float x = std::sin(float(i) * 12.9898f + semilla) * 43758.5453f;
  float h = x - std::trunc(x);  // signed: the sign of x
  return 0.6f + 0.4f * h;
}

void Rayos::draw(DrawList& dl) {
  for (int i = 0; i < n; ++i) {
    float a = TAU * float(i) / float(n) + giro + semilla;
    float L = largo * factor(i, semilla);
    // Half the ray's angle in radians, from 0.05 up to 0.09; ray 3 has frac(1.11) = 0.11 and so
    // about 0.054.
    float hw = 0.05f + 0.04f * frac(0.37f * float(i));
    // The two base corners sit 6 from the origin, under the white core drawn afterwards; the
    // transparent tip makes the ray fade along its length.
    const Vec2 pts[3] = {Vec2(std::cos(a - hw), std::sin(a - hw)) * 6.f, Vec2(std::cos(a + hw), std::sin(a + hw)) * 6.f,
                         Vec2(std::cos(a), std::sin(a)) * L};
    const Color cs[3] = {col.with_alpha(0.9f * col.a), col.with_alpha(0.9f * col.a), col.with_alpha(0.f)};
    dl.polygon(pts, cs);
  }
  // Stacked from the widest to the narrowest, so the opacities build up toward the centre without
  // a gradient texture.
  const float radios[4] = {30, 24, 18, 12}, alfas[4] = {0.12f, 0.2f, 0.28f, 0.36f};
  for (int k = 0; k < 4; ++k) dl.circle({0, 0}, radios[k], Color(1, 1, 1, alfas[k]), true, 24);
}

// ---- Anillo

void Anillo::draw(DrawList& dl) {
  if (r <= 0) return;
  // Three passes over the same radius, widest first so that each stays visible round the next: a w
  // of 4 gives widths of 12.8, 4 and 1.4.
  P::anillo(dl, {0, 0}, r, 3.2f * w, col.with_alpha(col.a * 0.25f), 72);
  P::anillo(dl, {0, 0}, r, w, col, 72);
  P::anillo(dl, {0, 0}, r, std::max(1.f, 0.35f * w), Color(1, 1, 1, 0.6f * col.a), 72);
}

// ---- Escudo

std::array<Vec2, 6> Escudo::puntos(Vec2 t) {
  // Fractions of the size, going round from the top centre; the fill and the closed outline join
  // the points in this order, so it must stay a walk round the edge.
  return {Vec2{0.5f * t.x, 0}, Vec2{t.x, 0.15f * t.y},        Vec2{0.92f * t.x, 0.6f * t.y},
          Vec2{0.5f * t.x, t.y}, Vec2{0.08f * t.x, 0.6f * t.y}, Vec2{0, 0.15f * t.y}};
}

void Escudo::draw(DrawList& dl) {
  auto p = puntos(size());
  dl.polygon(p, col.with_alpha(0.35f));
  dl.polyline(p, Color(0.85f, 0.95f, 1.0f, 0.95f), 4.f, true, true);
}

// ---- Haz

void Haz::draw(DrawList& dl) {
  float W = size().x, H = size().y, cx = W * 0.5f;
  Color t = col.with_alpha(0.f), fondo = col.lightened(0.35f).with_alpha(0.85f);
  // Two quads meet at the middle, and the one corner with any opacity is the bottom centre, so
  // interpolation fades the beam both upward and sideways.
  for (float borde : {0.f, W}) {
    const Vec2 pts[4] = {{borde, 0}, {cx, 0}, {cx, H}, {borde, H}};
    const Color cs[4] = {t, t, fondo, t};
    dl.polygon(pts, cs);
  }
  dl.line({cx, 0.2f * H}, {cx, H}, Color(1, 1, 0.95f, 0.7f), std::max(2.f, 0.06f * W));
}

// ---- Glifo

void Glifo::trazo(DrawList& dl, std::span<const Vec2> pts, float s, bool cerrado) {
  // The dark stroke goes first and is 3 wider, leaving a 1.5 rim on each side that keeps the glyph
  // readable over bright art.
  dl.polyline(pts, Color(0, 0, 0, 0.55f), s + 3.f, true, cerrado, true);
  dl.polyline(pts, col, s, true, cerrado, true);
}

void Glifo::draw(DrawList& dl) {
  float lado = std::min(size().x, size().y);
  Vec2 c = size() * 0.5f;
  float r = 0.42f * lado, s = std::max(2.f, 0.05f * lado);
  float k = std::clamp(cierre, 0.f, 1.f);
  dl.circle(c, 1.05f * r, Color(0, 0, 0, 0.35f), true, 32);
  if (tipo == "sello") {
    // Point 40 falls on point 0 again, which closes the circle although trazo is called with an
    // open line.
    std::array<Vec2, 41> circ;
    for (std::size_t i = 0; i < circ.size(); ++i) {
      float a = TAU * float(i) / 40.f;
      circ[i] = c + Vec2(std::cos(a), std::sin(a)) * 0.8f * r;
    }
    trazo(dl, circ, s);
    for (float x : {-0.3f, 0.f, 0.3f})
      trazo(dl, std::array{c + Vec2(x * r, -0.18f * r), c + Vec2(x * r, 0.18f * r)}, 0.7f * s);
    Vec2 a = c + Vec2(-0.57f, -0.57f) * r, b = c + Vec2(0.57f, 0.57f) * r;
    // The strike grows from the upper left as k rises; at k = 0 both its ends coincide, so it is
    // left out.
    if (k > 0) trazo(dl, std::array{a, a + (b - a) * k}, 1.2f * s);
  } else if (tipo == "calavera") {
    Color oscuro(0.08f, 0.02f, 0.12f, col.a);
    dl.circle(c + Vec2(0, -0.12f * r), 0.62f * r, col, true, 32);
    dl.rect({c + Vec2(-0.36f * r, 0.3f * r), {0.72f * r, 0.36f * r}}, col);
    for (float x : {-0.25f, 0.25f}) dl.circle(c + Vec2(x * r, -0.12f * r), 0.17f * r, oscuro, true, 16);
    for (float x : {-0.12f, 0.12f}) dl.line(c + Vec2(x * r, 0.32f * r), c + Vec2(x * r, 0.64f * r), oscuro, 0.6f * s);
  } else if (tipo == "reloj") {
    // a is the share of sand still above the neck, k the share fallen.
    float h = 0.75f * r, a = 1.f - k;
    // The outline visits the centre twice, and closing it returns to the top left corner, which
    // gives two triangles joined at the neck.
    trazo(dl, std::array{c + Vec2(-0.6f * h, -h), c + Vec2(0.6f * h, -h), c, c + Vec2(0.6f * h, h), c + Vec2(-0.6f * h, h), c},
          s, true);
    Color arena = col.with_alpha(0.8f * col.a);
    if (a > 0) {
      const Vec2 sup[3] = {c + Vec2(-0.45f * h * a, -0.9f * h * a), c + Vec2(0.45f * h * a, -0.9f * h * a), c};
      dl.polygon(sup, arena);
    }
    if (k > 0) {
      // The heap widens and rises together: at k = 0.5 it is half its full width and its peak is
      // 0.6 h below the centre; at k = 1 the peak stops at 0.2 h.
      const Vec2 inf[3] = {c + Vec2(-0.5f * h * k, h), c + Vec2(0.5f * h * k, h), c + Vec2(0, h * (1 - 0.8f * k))};
      dl.polygon(inf, arena);
    }
  } else {  // "ojo"
    // A lid from -0.9 r to 0.9 r that bulges by alto in the middle and meets the other lid at the
    // corners; y grows downward, so a positive alto is the lower lid.
    auto parabola = [&](float alto) {
      std::array<Vec2, 25> p;
      for (std::size_t i = 0; i < p.size(); ++i) {
        float x = -0.9f * r + 1.8f * r * float(i) / 24.f;
        float u = x / (0.9f * r);
        p[i] = c + Vec2(x, alto * (1 - u * u));
      }
      return p;
    };
    auto inferior = parabola(0.55f * r);
    trazo(dl, inferior, s);
    if (k < 0.85f) dl.circle(c + Vec2(0, 0.12f * r), std::max(0.5f, 0.22f * r * (1 - k)), col, true, 20);
    // The upper lid flattens as k rises and is a straight line at k = 1; the lower lid stays where
    // it is.
    trazo(dl, parabola(-0.55f * r * (1 - k)), s);
    if (k > 0.8f)
      for (float x : {-0.45f * r, 0.f, 0.45f * r}) {
        float u = x / (0.9f * r);
        // The same parabola as the lower lid, so each lash starts on it.
        Vec2 p0 = c + Vec2(x, 0.55f * r * (1 - u * u));
        trazo(dl, std::array{p0, Vec2(c.x + 1.25f * x, p0.y + 0.28f * r)}, 0.8f * s);
      }
  }
}

// ---- Rayo

void Rayo::draw(DrawList& dl) {
  float tau = float(platform::loop().real_time());
  Vec2 e = a + (b - a) * std::clamp(prog, 0.f, 1.f);
  dl.line(a, e, col.with_alpha(0.22f), 16);
  dl.line(a, e, col.with_alpha(0.5f), 8);
  dl.line(a, e, Color(1, 0.9f, 0.85f, 0.95f), 3);
  dl.circle(a, 9 + 2 * std::sin(10 * tau), col.with_alpha(0.8f), true, 20);
  // The glow at b waits until the beam has fully arrived; the one at a shows from the start.
  if (prog >= 1.f) {
    dl.circle(b, 11 + 3 * std::sin(10 * tau), col.with_alpha(0.85f), true, 20);
    dl.arc(b, 20, 0, TAU, 32, col.with_alpha(0.6f), 3);
  }
}

// ---- Volador

Volador::Volador() : Forma("Volador") {
  z_index = 8;
}

float Volador::aspecto() const {
  const TexturePtr& t = segunda && tex1 ? tex1 : tex0;
  // The same choice as in draw: without a second picture the first serves for both halves of a
  // flip. A missing or zero-height picture falls back to 0.714, so poner still gets a usable
  // shape.
  if (!t || t->height() <= 0) return 0.714f;
  return float(t->width()) / float(t->height());
}

void Volador::poner(const Rect& r) {
  float asp = aspecto();
  Vec2 tam = r.size;
  // Too wide a rect loses width, too tall a one loses height: at aspect 0.714, 200 by 200 becomes
  // 142.8 by 200, and 100 by 200 becomes 100 by about 140.
  if (tam.y > 0 && tam.x / tam.y > asp)
    tam.x = tam.y * asp;
  else if (asp > 0)
    tam.y = tam.x / asp;
  set_position(r.center() - tam * 0.5f);
  set_size(tam);
  // The pivot follows the new size, so that scaling and turning stay about the card's centre.
  pivot = tam * 0.5f;
}

void Volador::ir(float v, const Rect& a, const Rect& b) {
  // v isn't clamped, so an easing that overshoots carries the card past b.
  poner({a.pos + (b.pos - a.pos) * v, a.size + (b.size - a.size) * v});
}

void Volador::girar(float v) {
  // The width follows |cos|: 1 at v = 0, about 0.71 at 0.25, and back to 1 at the end. The 0.04
  // floor keeps a sliver visible at half way, where the picture changes while it is too thin to
  // notice.
  vuelta = std::max(0.04f, std::abs(std::cos(PI * v)));
  segunda = v >= 0.5f;
}

Rect Volador::rect_sombra() const {
  float h = std::clamp(altura, 0.f, 1.5f);
  Vec2 t = size();
  // The shadow narrows less than the card: at the thinnest flip, 0.04, it keeps 0.136 of its
  // width. On the table it is 1.05 times the card, at height 1 it is 1.21 times.
  Vec2 s = Vec2(t.x * (0.1f + 0.9f * vuelta), t.y) * (1.05f + 0.16f * h);
  Vec2 c = t * 0.5f + Vec2(0.2f, 0.3f) * t.y * h + Vec2(0, 3);
  return {c - s * 0.5f, s};
}

float Volador::alfa_sombra() const {
  float h = std::clamp(altura, 0.f, 1.5f);
  // Height 1 gives 0.32; from about 1.33 upward the floor of 0.22 holds.
  return std::clamp(0.62f - 0.3f * h, 0.22f, 0.62f);
}

void Volador::draw(DrawList& dl) {
  // Drawn before the picture so that the card covers it, and drawn even when there is no picture.
  dl.texture_rect(sprites::tex_sombra_carta(), rect_sombra(), Color(1, 1, 1, alfa_sombra()));
  const TexturePtr& t = segunda && tex1 ? tex1 : tex0;
  if (!t) return;
  Vec2 tam = size();
  float w = tam.x * vuelta;
  dl.texture_rect(t, {{(tam.x - w) * 0.5f, 0}, {w, tam.y}});
}

// ---- Seguidor

void Seguidor::process(double dt) {
  vida -= dt;
  // Right after a rebuild the view is a fresh one still at its row's start: hold until it lays out.
  if (efx && efx->_vistas_asentadas())
    if (auto* v = efx->vista(key); v && v->is_inside_tree()) set_position(efx->_node_rect(v).pos - base);
  // Children already queued for deletion don't count, since they are still listed. A follower
  // processed with no children frees itself, so it needs them before its first step.
  bool vacio = true;
  for (auto& ch : children())
    if (!ch->is_queued_for_deletion()) vacio = false;
  if (vida <= 0 || vacio) queue_free();
}

// ---- Texto

Texto::Texto() {
  name = "Texto";
  mouse_filter = ui::MouseFilter::Ignore;
  outline_size = 9;
  outline_color = Color(0, 0, 0, 0.9f);
  h_align = ui::HAlign::Center;
  v_align = ui::VAlign::Center;
}

// ---- Degradado

void Degradado::draw(DrawList& dl) {
  Vec2 t = size();
  Color c0 = col.with_alpha(0.f);
  dl.push_blend(blend);
  if (vertical) {
    const Vec2 pts[4] = {{0, 0}, {t.x, 0}, {t.x, t.y}, {0, t.y}};
    const Color cs[4] = {c0, c0, col, col};
    dl.polygon(pts, cs);
  } else {
    // Two quads, because the colour must peak in the middle and a single quad has corners only at
    // the ends.
    float m = t.x * 0.5f;
    const Vec2 izq[4] = {{0, 0}, {m, 0}, {m, t.y}, {0, t.y}};
    const Color ci[4] = {c0, col, col, c0};
    dl.polygon(izq, ci);
    const Vec2 der[4] = {{m, 0}, {t.x, 0}, {t.x, t.y}, {m, t.y}};
    const Color cd[4] = {col, c0, c0, col};
    dl.polygon(der, cd);
  }
  dl.pop_blend();
}

// ---- CuadroShader, Capa, Imagen, Poligono

void CuadroShader::draw(DrawList& dl) {
  dl.texture_rect(gfx::white_texture(), {{0, 0}, size()});
}

void Capa::draw(DrawList& dl) {
  dl.push_blend(blend);
  dl.rect({{0, 0}, size()}, col);
  dl.pop_blend();
}

Imagen::Imagen(TexturePtr t) : ui::TextureRect(std::move(t)) {
  name = "Imagen";
  mouse_filter = ui::MouseFilter::Ignore;
  stretch = ui::Stretch::KeepAspectCentered;
}

void Poligono::draw(DrawList& dl) {
  // Fewer than three points enclose no area, so neither fill nor outline is drawn.
  if (pts.size() < 3) return;
  dl.polygon(pts, col);
  dl.polyline(pts, borde, ancho, true, true);
}

}  // namespace match_fx
