/*
 * Builds shapes as signed distance fields and lays finishes on a canvas: bevelled metal, flat
 * colour, blurred shadow, gem and cloth. The shape painters ask the shape for its distance at each
 * pixel, negative inside, and pass it through cob to get the alpha of a soft edge. Larger
 * ornaments stack these steps from back to front, as the emblem does with shadow, metal and gem.
 * Nothing is kept between calls; variation comes from the seed the caller passes.
 */
#include "adorno.h"

namespace assetgen {

Metal metal_oro() {
  return {hex("#fff6cf"), hex("#e8b84a"), hex("#6e4608")};
}
Metal metal_plata() {
  return {hex("#f2f5f8"), hex("#aeb6c2"), hex("#3e4650")};
}
Metal metal_bronce() {
  return {hex("#f4d6a8"), hex("#b07a3e"), hex("#4a2a10")};
}
Metal metal_violeta() {
  return {hex("#fff0ff"), hex("#c39ae8"), hex("#3e2260")};
}

void pintar_metal(Lienzo& l, const Forma& f, const Metal& m, float bisel, std::uint32_t sem) {
  if (f.vacia()) return;
  Caja b = f.limite().crecer(2);
  l.pintar_sdf(
      b, 1.2f, [&](V2 p) { return f.d(p); },
      [&](V2 p, float) {
        V2 g;
        float d = f.d_grad(p, g);
        float dentro = std::max(0.f, -d);
        // The bevel is full at the edge and fades to nothing at depth bisel: with bisel 4, a point
        // 1 inside gives 0.75. bisel must be above zero because it divides.
        float bev = clamp01(1 - dentro / bisel);
        float luz = dot(g, norm(V2{-0.6f, -0.8f}));  // outward normal against the light
        float t = 0.5f + 0.5f * std::sin((p.x * 0.6f + p.y) * 0.018f + ruido(p.x * 0.01f, p.y * 0.01f, sem) * 2.f);
        Col col = mezcla(m.medio, m.claro, t * 0.45f);
        // Edges facing the light move towards claro and the others towards oscuro, by 85 % at
        // most, so some sheen still shows through.
        col = mezcla(col, luz > 0 ? m.claro : m.oscuro, bev * std::fabs(luz) * 0.85f);
        col = col * (0.93f + 0.07f * ruido(p.x * 0.2f, p.y * 0.2f, sem + 1));
        return col.con_a(cob(d));
      });
}

void pintar_forma(Lienzo& l, const Forma& f, Col c) {
  if (f.vacia()) return;
  l.pintar_sdf(
      f.limite().crecer(2), 1.2f, [&](V2 p) { return f.d(p); }, [&](V2, float d) { return c.con_a(c.a * cob(d)); });
}

void sombra_de(Lienzo& l, const Forma& f, float radio, V2 d, float opacidad) {
  // Only the region around the shape is blurred.
  Caja b = f.movida(d).limite().crecer(radio * 2 + 4);
  int x0 = std::max(0, int(b.x0)), y0 = std::max(0, int(b.y0));
  int x1 = std::min(l.w(), int(b.x1) + 1), y1 = std::min(l.h(), int(b.y1) + 1);
  // A shadow wholly off the canvas ends here, before a scratch canvas of zero or negative size
  // could be asked for.
  if (x1 <= x0 || y1 <= y0) return;
  Lienzo s(x1 - x0, y1 - y0);
  // The shape moves into the scratch canvas's own coordinates; composing at x0, y0 below puts it
  // back in place.
  Forma g = f.movida(d + V2{-float(x0), -float(y0)});
  s.pintar_sdf(
      g.limite().crecer(2), 1.2f, [&](V2 p) { return g.d(p); },
      [&](V2, float dd) { return Col(0, 0, 0, cob(dd) * opacidad); });
  s.desenfocar(radio);
  l.componer(s, x0, y0);
}

Forma emblema_forma(V2 c, float r) {
  Forma f;
  std::vector<V2> est;
  // Odd corners are the notches at 0.42 r. Even ones alternate between long points straight up,
  // right, down and left (i = 0, 4, 8, 12) and diagonal ones at 0.72 r.
  for (int i = 0; i < 16; ++i)
    est.push_back(c + polar(-PI / 2 + float(i) * PI / 8, (i % 2) ? r * 0.42f : (i % 4 == 0 ? r : r * 0.72f)));
  f.poligono(est, r * 0.02f);
  f.arco(c, r * 0.6f, r * 0.09f, 0, 2 * PI);
  return f;
}

void pintar_emblema(Lienzo& l, V2 c, float r, const Metal& m, Col gema, std::uint32_t sem) {
  Forma e = emblema_forma(c, r);
  sombra_de(l, e, r * 0.06f, {0, r * 0.05f}, 0.7f);
  pintar_metal(l, e, m, r * 0.06f, sem);
  Forma g;
  g.poligono({c + V2{0, -r * 0.32f}, c + V2{r * 0.25f, 0}, c + V2{0, r * 0.32f}, c + V2{-r * 0.25f, 0}});
  l.pintar(g.limite().crecer(2), [&](V2 p) {
    float d = g.d(p);
    float t = clamp01((p.y - c.y + r * 0.32f) / (r * 0.64f));
    Col col = mezcla(aclarar(gema, 0.5f), oscurecer(gema, 0.4f), t);
    if (p.x < c.x && p.y < c.y) col = aclarar(col, 0.25f);
    return col.con_a(cob(d));
  });
}

void tela_fondo(Lienzo& l, Col base, Col vetas, std::uint32_t sem, float escala) {
  // The mottling follows the canvas width: 500 wide at escala 1 gives k = 2 and 500 * 0.004 * 2 =
  // 4 noise cells across, as at other widths. The weave below ignores k and keeps its size in
  // pixels.
  float k = escala / float(std::max(l.w(), 1)) * 1000.f;
  l.cada([&](V2 p, Px& d) {
    float n = fbm(p.x * 0.004f * k, p.y * 0.004f * k, 4, sem);
    float trama = 0.5f + 0.25f * std::sin(p.x * 1.3f) + 0.25f * std::sin(p.y * 1.3f);
    Col c = mezcla(base, vetas, clamp01(0.5f + n * 0.8f) * 0.5f);
    c = c * (0.96f + 0.06f * trama);
    d = {c.r, c.g, c.b, 1};
  });
}

Forma caja_redonda(Caja c, float r) {
  Forma f;
  f.caja(c.centro(), {c.w() / 2, c.h() / 2}, r);
  return f;
}

Forma marco_de(Caja fuera, float r_fuera, Caja dentro, float r_dentro) {
  Forma f = caja_redonda(fuera, r_fuera);
  f.restar().caja(dentro.centro(), {dentro.w() / 2, dentro.h() / 2}, r_dentro).unir();
  return f;
}

std::vector<V2> pentagono_puntos(float L) {
  // A shield-like pentagon: a broad top, shoulders at about 57 % of the height and a point at
  // the foot; the keyword sockets sit on its four upper corners.
  return {{0.2205f * L - 0.035f * L, 0.176f * L - 0.05f * L},
          {0.7795f * L + 0.035f * L, 0.1735f * L - 0.05f * L},
          {0.8627f * L + 0.06f * L, 0.566f * L},
          {0.504f * L, 0.965f * L},
          {0.1325f * L - 0.06f * L, 0.5735f * L}};
}

}  // namespace assetgen
