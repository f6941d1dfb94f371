/*
 * Draws the medallion from the state its owner sets (day or night, how lit, flash, pointer glow)
 * and from a clock that process advances while it is lit. If poner_piezas has loaded at least one
 * picture, draw uses the pictures; otherwise it builds the disc from circles and calls sol or luna
 * for the face. Both ways lay the lit look over an unlit one with the lit amount as opacity, so
 * switching on or off is a cross-fade.
 */
#include "match_fx/medallon.h"

#include <algorithm>
#include <cmath>

#include "platform/core/rng.h"

namespace match_fx {

using gfx::Color;
using gfx::Vec2;

namespace {
constexpr float PI = 3.14159265f;
const Color CALIDO(1.0f, 0.72f, 0.28f, 1);
const Color AZUL(0.42f, 0.62f, 1.0f, 1);

std::string carpeta(const std::string& mesa) {
  return "assets/ui/botones/" + mesa + "/";
}
}  // namespace

MedallonCiclo::MedallonCiclo() {
  name = "MedallonCiclo";
  mouse_filter = platform::ui::MouseFilter::Ignore;
  encendido = 1.f;
  set_process(true);
}

void MedallonCiclo::poner_piezas(const std::string& mesa) {
  std::string dir = carpeta(mesa);
  // The sun's lit piece alone decides whether a theme counts as having its own set; the four are
  // never mixed between themes.
  if (!gfx::texture_cache::exists(dir + "sol_on.webp")) dir = carpeta("praderas");
  // Cleared first so that no piece of the previous theme survives. A piece that fails to load is
  // simply not stored, which is why drawing looks pieces up with find.
  piezas.clear();
  for (const char* p : {"sol_on", "sol_off", "luna_on", "luna_off"})
    if (auto t = gfx::texture_cache::get(dir + p + ".webp")) piezas[p] = t;
}

float MedallonCiclo::luz() const {
  // Flash and pointer both at 1 would add up to 1.6 and are held at 1.5.
  return std::clamp(destello + 0.6f * hover, 0.f, 1.5f);
}

void MedallonCiclo::process(double dt) {
  // The clock stops while the medallion is dark, so its motions resume where they left off.
  if (encendido > 0.01f) encendida_ += dt;
  t = al_paso_(encendida_);
}

void MedallonCiclo::draw(gfx::DrawList& dl) {
  Vec2 s = size();
  float r = 0.5f * std::min(s.x, s.y);
  if (r <= 0) return;
  Vec2 c = s * 0.5f;
  float e = std::clamp(encendido, 0.f, 1.f);
  if (!piezas.empty())
    dibujar_piezas(dl, c, r, e, luz());
  else
    dibujar_forma(dl, c, r, e, luz());
}

void MedallonCiclo::dibujar_piezas(gfx::DrawList& dl, Vec2 c, float r, float e, float l) {
  if (e > 0) {
    // The halo's pulse, between 0.7 and 1.
    float b = 0.85f + 0.15f * float(std::sin(2.4 * t));
    Color k = dia ? CALIDO : AZUL;
    for (int i = 0; i < 6; ++i) {
      float f = float(i) / 6.f;
      // Overlapping discs, each wider and fainter than the last, add up to a soft glow that is
      // strongest near the rim.
      dl.circle(c, r * (1.12f + 0.42f * f), k.with_alpha((0.08f + 0.06f * l) * (1 - f) * e * b), true, 40);
    }
  }
  // The picture is 1.39 times the disc's diameter, so art can reach beyond the rim: a radius of 50
  // gives a side of 139.
  float lado = LADO_PIEZA * 2 * r;
  gfx::Rect q{c - Vec2(lado, lado) * 0.5f, {lado, lado}};
  auto apagada = piezas.find(dia ? "sol_off" : "luna_off");
  // The unlit piece stays at full opacity beneath the lit one, so the background doesn't show
  // through in mid-fade.
  if (apagada != piezas.end()) dl.texture_rect(apagada->second, q);
  auto lit = piezas.find(dia ? "sol_on" : "luna_on");
  if (e > 0 && lit != piezas.end()) dl.texture_rect(lit->second, q, Color(1, 1, 1, e));
  if (l > 0 && e > 0) dl.circle(c, 0.8f * r, Color(1, 1, 0.95f, 0.18f * l * e), true, 32);
}

void MedallonCiclo::dibujar_forma(gfx::DrawList& dl, Vec2 c, float r, float e, float l) {
  Color k = dia ? CALIDO : AZUL;
  if (e > 0)
    for (int i = 0; i < 6; ++i) {
      float f = float(i) / 6.f;
      dl.circle(c, r * (1.1f + 0.38f * f), k.with_alpha((0.07f + 0.05f * l) * (1 - f) * e), true, 40);
    }
  dl.circle(c + Vec2(0, 0.08f * r), 1.02f * r, Color(0, 0, 0, 0.45f), true, 40);
  // The rim is made of filled discs, each covering the middle of the one before, so their order
  // matters. With aro at 0.085 the radii are 0.97, about 0.93, 0.885 and, for the dark face, about
  // 0.87 of r.
  dl.circle(c, r, Color::hex("#3a2608"), true, 40);
  dl.circle(c, 0.97f * r, Color::hex("#d8a646"), true, 40);
  dl.circle(c, (0.97f - 0.45f * aro) * r, Color::hex("#f7dc8e"), true, 40);
  dl.circle(c, (0.97f - aro) * r, Color::hex("#8a5c18"), true, 40);
  float ri = (0.97f - 1.15f * aro) * r;
  dl.circle(c, ri, Color::hex("#0d0f1a"), true, 40);
  if (e > 0) {
    Color hondo = Color::hex(dia ? "#e07a12" : "#070c2a"), claro = Color::hex(dia ? "#fff1b8" : "#3f63c8");
    for (int i = 0; i < 18; ++i) {
      float f = float(i) / 17.f;
      // Eighteen shrinking discs stand for a radial gradient whose bright spot sits a little above
      // the centre. Squaring f keeps the deep colour longer: half way in, just a quarter of the
      // light one is mixed in.
      dl.circle(c - Vec2(0, 0.18f * ri * f), ri * (1 - 0.82f * f), hondo.lerp(claro, f * f).with_alpha(e), true, 32);
    }
    if (dia)
      sol(dl, c, ri, e, l);
    else
      luna(dl, c, ri, e, l);
    dl.circle(c + Vec2(-0.28f * ri, -0.42f * ri), 0.32f * ri, Color(1, 1, 1, 0.07f * e), true, 24);
  }
  // The unlit dial mark fades in as the lit face fades out.
  if (e < 1) {
    float g = 1 - e, w = std::max(1.f, 0.04f * ri);
    Color marca(0.85f, 0.7f, 0.4f, 1);
    dl.arc(c, 0.78f * ri, 0, 2 * PI, 48, marca.with_alpha(0.13f * g), w);
    for (int i = 0; i < 8; ++i) {
      float a = float(i) * PI / 4;
      Vec2 u(std::cos(a), std::sin(a));
      dl.line(c + u * 0.56f * ri, c + u * 0.7f * ri, marca.with_alpha(0.1f * g), w);
    }
  }
  dl.arc(c, 0.985f * r, 1.1f * PI, 1.6f * PI, 24, Color(1, 1, 1, 0.35f), std::max(1.f, 0.03f * r));
}

void MedallonCiclo::sol(gfx::DrawList& dl, Vec2 c, float ri, float e, float l) {
  // The sun turns 0.35 radians per lit second, a full turn in about 18 seconds.
  float n = 0.34f * ri, fi = float(0.35 * t);
  for (int i = 0; i < 12; ++i) {
    float a = fi + float(i) * PI / 6;
    bool par = i % 2 == 0;
    float largo = (par ? 0.78f : 0.62f) * ri, hw = (par ? 0.13f : 0.09f) * ri;
    Vec2 u(std::cos(a), std::sin(a)), p(-u.y, u.x);
    // The rays start just outside the disc of radius n, alternating long and short.
    const Vec2 tri[3] = {c + u * 1.05f * n + p * hw, c + u * 1.05f * n - p * hw, c + u * largo};
    dl.polygon(tri, Color(1, 0.97f, 0.78f, 0.92f * e));
  }
  dl.circle(c, n * (1.25f + 0.06f * float(std::sin(2.2 * t))), Color(1, 0.9f, 0.5f, 0.35f * e), true, 32);
  dl.circle(c, n, Color(1, 0.98f, 0.85f, e), true, 32);
  dl.circle(c, 0.72f * n, Color(1, 0.86f, 0.42f, e), true, 32);
  if (l > 0) dl.circle(c, 1.6f * n, Color(1, 1, 0.9f, 0.25f * l * e), true, 32);
}

// The crescent is the moon's disc, radius m, minus a cutting disc of radius rc shifted up and to
// the right. The outline runs along the moon's edge between the two crossings and returns along
// the cutter's edge.
std::vector<Vec2> MedallonCiclo::creciente(Vec2 c, float ri) {
  Vec2 mc = c + Vec2(-0.02f, 0.04f) * ri;
  float m = 0.5f * ri, rc = 0.88f * m;
  Vec2 cc = mc + Vec2(0.46f, -0.24f) * m;
  float d = glm::length(cc - mc);
  Vec2 arriba = mc, abajo = mc;
  // The circles cross at two points only when d lies strictly between the difference and the sum
  // of the radii. For ri = 100 they are 50 and 44 with d about 25.9, so they cross; then a is
  // about 23.8 and h about 44.
  if (d > 0 && d < m + rc && d > std::abs(m - rc)) {
    float a = (m * m - rc * rc + d * d) / (2 * d), h = std::sqrt(std::max(0.f, m * m - a * a));
    Vec2 u = (cc - mc) / d, p(-u.y, u.x);
    Vec2 x1 = mc + u * a + p * h, x2 = mc + u * a - p * h;
    arriba = x1.y < x2.y ? x1 : x2;
    abajo = x1.y < x2.y ? x2 : x1;
  }
  std::vector<Vec2> pts;
  // With no crossing, as when ri is 0, the result is three copies of the centre rather than an
  // empty list: a triangle without area, which still passes luna's size check.
  if (arriba == abajo) return {mc, mc, mc};
  // Along the moon by the left, from the upper crossing to the lower one.
  float t0 = std::atan2(arriba.y - mc.y, arriba.x - mc.x), t1 = std::atan2(abajo.y - mc.y, abajo.x - mc.x);
  while (t1 > t0) t1 -= 2 * PI;
  for (int i = 0; i <= 40; ++i) {
    float a = t0 + (t1 - t0) * float(i) / 40.f;
    pts.push_back(mc + Vec2(std::cos(a), std::sin(a)) * m);
  }
  // Back along the cutting circle's arc that lies inside the moon.
  float f0 = std::atan2(abajo.y - cc.y, abajo.x - cc.x), f1 = std::atan2(arriba.y - cc.y, arriba.x - cc.x);
  // Two arcs join the crossings, and the one inside the moon passes through psi, the direction
  // from the cutter's centre to the moon's. For ri = 100 the arc goes from about 65 to 240 degrees
  // and psi is about 152, so the positive sweep is kept; otherwise the sweep goes the other way
  // round.
  float psi = std::atan2(mc.y - cc.y, mc.x - cc.x);
  auto normal = [](float x) {
    while (x < 0) x += 2 * PI;
    while (x >= 2 * PI) x -= 2 * PI;
    return x;
  };
  float span = normal(f1 - f0);  // counter-clockwise from f0 to f1
  bool por_psi = normal(psi - f0) < span;
  float paso = por_psi ? span : span - 2 * PI;
  // Both ends are skipped because the moon's arc has already added them, so no point is repeated.
  for (int i = 1; i <= 39; ++i) {
    float a = f0 + paso * float(i) / 40.f;
    pts.push_back(cc + Vec2(std::cos(a), std::sin(a)) * rc);
  }
  return pts;
}

void MedallonCiclo::luna(gfx::DrawList& dl, Vec2 c, float ri, float e, float l) {
  // The fixed seed puts the stars in the same places on every draw; just their twinkle changes
  // with t.
  platform::Rng rng(9);
  for (int i = 0; i < 9; ++i) {
    float x = float(rng.randf_range(-0.72, 0.72)), y = float(rng.randf_range(-0.72, 0.72));
    Vec2 p = c + Vec2(x, y) * ri;
    // Positions come from a square, so those toward its corners would touch the rim and are
    // dropped: (0.72, 0.72) lies 1.02 ri from the centre.
    if (glm::length(p - c) > 0.85f * ri) continue;
    // Each star has its own speed and phase, so they don't blink together.
    float tau = 0.5f + 0.5f * float(std::sin(t * (1.4 + 0.37 * i) + i));
    dl.circle(p, ri * (0.025f + 0.025f * tau), Color(0.9f, 0.95f, 1.0f, (0.35f + 0.6f * tau) * e), true, 10);
  }
  // The same centre and radius as in creciente; change them together or the glow slips off the
  // crescent.
  Vec2 mc = c + Vec2(-0.02f, 0.04f) * ri;
  float m = 0.5f * ri;
  dl.circle(mc, 1.35f * m, Color(0.75f, 0.85f, 1.0f, 0.12f * e), true, 32);
  auto pts = creciente(c, ri);
  if (pts.size() >= 3) dl.polygon(pts, Color(0.93f, 0.95f, 1.0f, e), true);
  if (l > 0) dl.circle(mc, 1.5f * m, Color(0.8f, 0.9f, 1.0f, 0.18f * l * e), true, 32);
}

}  // namespace match_fx
