// The rounded look of the table token, drawn when the pentagon set is not packaged: a rounded
// square with the card's art, a frame in code, keyword hexagons along the top edge and a strength
// badge on the lower right corner. Same fields as the pentagon look, no table scale.
#include <algorithm>
#include <cmath>

#include "match/card_view.h"
#include "match/dibujo.h"
#include "match/ficha.h"
#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "ui_kit/paleta.h"

namespace match {

using platform::gfx::StyleBox;

namespace {

// Corner radius of the token. The fills, the frame and the rainbow band share it, so their curves
// line up.
constexpr float R = 12;
constexpr float PI = 3.14159265f;

// Draws a border alone: the centre and the shadow are switched off so that the art below stays
// visible.
void contorno(DrawList& dl, const Rect& r, float radio, float ancho, Color col) {
  StyleBox sb;
  sb.draw_center = false;
  sb.set_radius(radio).set_border(ancho);
  sb.border_color = col;
  sb.shadow_size = 0;
  dl.style_box(sb, r);
}

// Six corners starting at the right-hand one, which makes the top and bottom sides flat. The
// height is squeezed to 92%: with q = 19 the side corners lie 19 from the centre and the flat
// sides about 15.1.
std::vector<Vec2> hexa(Vec2 c, float q) {
  std::vector<Vec2> p;
  for (int i = 0; i < 6; ++i) {
    float a = float(i) * PI / 3.f;
    p.push_back(c + Vec2(q * std::cos(a), 0.92f * q * std::sin(a)));
  }
  return p;
}

// Each corner takes the top colour blended toward the bottom one by its height.
void degradado(DrawList& dl, const std::vector<Vec2>& p, Color arriba, Color abajo) {
  float y0 = p[0].y, y1 = p[0].y;
  for (auto& v : p) y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  // The floor of 1 avoids dividing by zero for a flat shape. The list must hold at least one
  // point, since p[0] is read first.
  float span = std::max(1.f, y1 - y0);
  std::vector<Color> cols;
  for (auto& v : p) cols.push_back(arriba.lerp(abajo, (v.y - y0) / span));
  dl.polygon(p, cols, {}, nullptr, true);
}

void cerrado(DrawList& dl, const std::vector<Vec2>& p, Color c, float w) {
  dl.polyline(p, c, w, true, true);
}

// A rounded rectangle's outline of four quarter arcs of 6 segments (top right first).
std::vector<Vec2> rpoly(const Rect& r, float radio) {
  std::vector<Vec2> p;
  Vec2 cs[4] = {{r.right() - radio, r.top() + radio},
                {r.right() - radio, r.bottom() - radio},
                {r.left() + radio, r.bottom() - radio},
                {r.left() + radio, r.top() + radio}};
  // Angles grow clockwise on screen because y points down, so -90 is straight up. The points
  // therefore run once round the shape, 28 in all, and the first one is not repeated at the end.
  float start[4] = {-90, 0, 90, 180};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 6; ++i) {
      float a = (start[k] + 90.f * float(i) / 6.f) * PI / 180.f;
      p.push_back(cs[k] + Vec2(std::cos(a), std::sin(a)) * radio);
    }
  return p;
}

}  // namespace

// Paints from back to front, so the order of the steps is the order of the layers: glow, shadow,
// art, tints, frame, then marks and badges. Moving a step changes what covers what.
void Ficha::draw_redonda(DrawList& dl) {
  // A height not set yet counts as equal to the width, and marco_arcoiris does the same, so both
  // work on the same box.
  float w = size().x, h = size().y > 0 ? size().y : w;
  Rect box{{0, 0}, {w, h}};
  float tt = float(pulso);
  if (brillo.a > 0) {
    // The glow breathes between 0.5 and 1 of its strength. Its four boxes grow by 3, 6, 9 and 12
    // while their alpha falls to 1, 0.75, 0.5 and 0.25 of the first, which gives a soft outer
    // edge.
    float p = 0.75f + 0.25f * std::sin(4 * tt);
    for (int i = 0; i < 4; ++i)
      _caja(dl, box.grown(3.f + 3.f * float(i)), brillo.with_alpha(brillo.a * 0.22f * p * float(4 - i) / 4.f),
            R + 2 + 3.f * float(i));
  }
  // Four faint boxes, each lower than the one before, from 3 down to 10.5. They overlap most close
  // to the token, so the shadow is darkest there.
  for (int i = 0; i < 4; ++i)
    _caja(dl, {{-1 + 0.5f * float(i), 3 + 2.5f * float(i)}, {w + 2 - float(i), h}}, Color(0, 0, 0, 0.16f), R + float(i));
  if (tex) {
    auto r = _redondeo(tex);
    if (r == tex) {
      // A picture without pixels is drawn unprocessed, from the same source square.
      Vec2 ts = tex->size();
      dl.texture_rect(tex, box, Color(1, 1, 1, 1), Rect{{0.11f * ts.x, 0.055f * ts.y}, {0.78f * ts.x, 0.78f * ts.x}});
    } else {
      dl.texture_rect(r, box);
    }
  } else {
    _caja(dl, box, hex("#0e1a26"), R);
  }
  if (card.dying) _caja(dl, box, Color(0.1f, 0.1f, 0.1f, 0.6f), R);
  // The red state wins over the target state, here for the tint and again below for eslabones and
  // mira, so one token does not show both. The target tint pulses between 0.1 and 0.22 alpha.
  if (roja)
    _caja(dl, box, Color(0.85f, 0.04f, 0.02f, 0.34f), R);
  else if (objetivo)
    _caja(dl, box, obj_col.with_alpha(0.1f + 0.12f * (0.5f + 0.5f * std::sin(5 * tt))), R);
  // The dark outline is 2 wider and goes first, so a thin rim of it shows beside the coloured
  // frame drawn over it.
  contorno(dl, box, R, std::floor(grosor) + 2, Color(0, 0, 0, 0.55f));
  contorno(dl, box, R, std::floor(grosor), borde);
  // A light along the middle of the frame's thickness: the top left corner as an arc, then the
  // straight top side.
  dl.arc({R, R}, R - grosor / 2, PI, 1.5f * PI, 8, Color(1, 1, 1, 0.35f), 1);
  dl.line({R, grosor / 2}, {w - R, grosor / 2}, Color(1, 1, 1, 0.28f), 1);
  if (arcoiris) marco_arcoiris(dl, w);
  if (roja)
    eslabones(dl, w);
  else if (objetivo)
    mira(dl, w);
  if (card.data) {
    const auto& id = card.data->ideales;
    Vec2 pos[2] = {{13, w - 13}, {35, w - 11}};
    float rad[2] = {11, 9};
    // At most two ideals are shown, as there are two positions. The first badge is the larger,
    // with radius 11 against 9.
    for (std::size_t i = 0; i < id.size() && i < 2; ++i) {
      dl.circle(pos[i], rad[i] + 2, P::ORO);
      dl.circle(pos[i], rad[i], P::color_ideal(id[i]).darkened(0.15f));
      if (auto ic = P::icono_ideal(id[i]))
        dl.texture_rect(ic, {pos[i] - Vec2(0.725f, 0.725f) * rad[i], Vec2(1.45f, 1.45f) * rad[i]},
                        Color(1, 1, 1, 0.95f));
    }
  }
  // Chips at the top left: damage, then curse (this look has no bonus chip).
  auto& f = texto();
  float x = 5;
  // Each chip moves x on by its own width plus 3, so a curse without damage takes the first place.
  // Text 14 wide gives a chip of 24, and the next one starts at 32.
  auto chip = [&](const std::string& s, Color c) {
    float cw = f.width(s, 12) + 10;
    _caja(dl, {{x, 6}, {cw, 18}}, c, 9);
    f.draw(dl, {x + 5, 6 + 14 - f.ascent(12)}, s, 12, Color(1, 1, 1, 1));
    x += cw + 3;
  };
  if (card.damage > 0) chip("\u2212" + std::to_string(card.damage), hex("#b3261e"));
  if (card.curse > 0) chip("\u2620" + std::to_string(card.curse), hex("#6b2a9a"));
  pildoras(dl, w, 0.36f * w);
  if (card.marcada) anillos_marca(dl, w, 0.48f * w);
  hexagonos(dl, w);
  insignia_fuerza(dl, w);
}

void Ficha::marco_arcoiris(DrawList& dl, float w) {
  float h = size().y > 0 ? size().y : w;
  std::vector<Vec2> p;
  Vec2 cs[4] = {{R, R}, {w - R, R}, {w - R, h - R}, {R, h - R}};
  float start[4] = {PI, 1.5f * PI, 0, 0.5f * PI};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 10; ++i) {
      float a = start[k] + 0.5f * PI * float(i) / 10.f;
      p.push_back(cs[k] + Vec2(std::cos(a), std::sin(a)) * R);
    }
  // The first point is repeated to close the band, making 45 points from four arcs of 11.
  p.push_back(p.front());
  std::size_t n = p.size();
  std::vector<Color> c1, c2;
  std::vector<float> w1(n, grosor + 7), w2(n, grosor + 1);
  for (std::size_t i = 0; i < n; ++i) {
    // The hue runs once round the wheel along the outline and shifts with pulso, so the colours
    // travel. The closing point has hue 44/45, next to the 0 of the first, so the join hardly
    // shows.
    Color c = hsv(std::fmod(float(i) / float(n) + 0.35f * float(pulso), 1.f), 0.75f, 1.f, 1.f);
    c1.push_back(c.with_alpha(0.28f));
    c2.push_back(c);
  }
  // The wide band at 28% alpha goes below the narrow solid one and reads as its halo.
  dl.polyline_profile(p, w1, c1, true, false);
  dl.polyline_profile(p, w2, c2, true, false);
}

void Ficha::hexagonos(DrawList& dl, float w) {
  auto kws = _kws(card);
  if (kws.empty()) return;
  std::size_t n = std::min<std::size_t>(kws.size(), 3);
  // Three hexagons need a smaller size to fit: 14 with a step of 27.3, against 17 with a step of
  // 33.15. Keywords past the third are not drawn.
  float q = n <= 2 ? 17.f : 14.f;
  float paso = 1.95f * q;
  // Centres the row. With w = 100 and two keywords the centres are at 33.425 and 66.575. The early
  // return for an empty list matters here: n is unsigned, so n - 1 would wrap round at zero.
  float x0 = w / 2 - paso * float(n - 1) / 2;
  engine::KwList impresos = card.printed_keywords();
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 c{x0 + paso * float(i), 3};
    // Gold marks a keyword printed on the card, blue one that it has but that is not printed.
    bool impreso = impresos.has(kws[i]);
    Color top = impreso ? hex("#ffe9a3") : hex("#bff4ff");
    Color bot = impreso ? hex("#9a6a12") : hex("#1d86b0");
    dl.polygon(hexa(c + Vec2(0, 2.5f), q + 2.5f), Color(0, 0, 0, 0.45f));
    // The larger hexagon becomes a rim 3 wide once the dark one is laid over its middle.
    degradado(dl, hexa(c, q + 2), top, bot);
    degradado(dl, hexa(c, q - 1), hex("#2a2338"), hex("#0b0a12"));
    cerrado(dl, hexa(c, q + 2), bot.darkened(0.4f), 1.2f);
    cerrado(dl, hexa(c, q - 1), Color(0, 0, 0, 0.6f), 1.f);
    if (auto ic = icono_habilidad(kws[i])) {
      float lado = 1.42f * q;
      // A used Aguante keeps its place in the row but its icon is dimmed.
      float alfa = kws[i] == engine::Kw::Aguante && card.aguante_used ? 0.35f : 1.f;
      dl.texture_rect(ic, {c - Vec2(lado, lado) / 2.f, {lado, lado}}, Color(1, 1, 1, alfa));
    }
  }
}

// The badge is centred 9 inside the right edge with a half side of 16, plus 2 for the rim, so it
// sticks out 9 past the token.
void Ficha::insignia_fuerza(DrawList& dl, float w) {
  Vec2 c{w - 9, w - 9};
  Rect sq{c - Vec2(16, 16), {32, 32}};
  Color ot, ob, it, ib;
  // Being an adalid is tested before elite, so a card that is both gets the gold colours.
  if (card.is_adalid()) {
    ot = hex("#fff1b8"), ob = hex("#a8700c"), it = hex("#7a4f08"), ib = hex("#2e1c02");
  } else if (card.elite) {
    ot = hex("#b4e2ff"), ob = hex("#1d5fae"), it = hex("#1c4f92"), ib = hex("#081d3c");
  } else {
    ot = hex("#f4f6f9"), ob = hex("#7f8896"), it = hex("#4b5361"), ib = hex("#1c2027");
  }
  Rect sombra = sq.grown(2);
  sombra.pos.y += 3;
  dl.polygon(rpoly(sombra, 8), Color(0, 0, 0, 0.5f));
  auto exterior = rpoly(sq.grown(2), 8);
  degradado(dl, exterior, ot, ob);
  degradado(dl, rpoly(sq.grown(-2), 6), it, ib);
  cerrado(dl, exterior, Color(0, 0, 0, 0.55f), 1.2f);
  dl.line({sq.left() + 6, sq.top() + 2.5f}, {sq.right() - 6, sq.top() + 2.5f}, Color(1, 1, 1, 0.35f), 1.2f);
  int fz = fuerza_actual();
  std::string s = std::to_string(fz);
  // The size goes by characters, not by value: "12" and "-1" both use the smaller figures.
  int size = s.size() >= 2 ? 17 : 22;
  Color fill{1, 1, 1, 1}, borde{0, 0, 0, 0.85f};
  // Strength above the card's base is green and below it red; equal strength stays white.
  if (fz > card.base) fill = hex("#8dff9a"), borde = hex("#06310f");
  if (fz < card.base) fill = hex("#ff7a6c"), borde = hex("#3a0606");
  auto& f = numero();
  float tw = f.width(s, size);
  // Puts the baseline where the figures look centred: with an ascent of 16 and a descent of 4 it
  // falls 6.5 below the badge's centre. Rounding the drawing position keeps the figures on whole
  // pixels.
  float base = c.y + 0.5f + (f.ascent(size) - f.descent(size)) / 2;
  f.draw(dl, {std::round(c.x - tw / 2), std::round(base - f.ascent(size))}, s, size, fill, 5, borde);
}

}  // namespace match
