/*
 * Paints the interface pictures: backgrounds, title, insignias, frames, hub panels, packs, boxes,
 * stickers and avatars. A painter builds silhouettes as Forma in canvas pixels, lays them on a
 * Lienzo from back to front (shadow, then metal or colour, then light and details) and passes the
 * canvas to Salida with the output path. Calls therefore cannot be reordered freely: what is
 * painted later covers what came before. Variation comes from seeds made of fixed strings, picture
 * names or small constants, so renaming a picture can change its texture or its scene.
 */
#include "interfaz.h"

#include "adorno.h"
#include "cartas.h"
#include "escena.h"
#include "iconos.h"
#include "texto.h"

namespace assetgen {

namespace {

// Narrows a text's seed to 32 bits for the painters that take that width; any higher bits are
// dropped.
std::uint32_t s32(std::string_view k) {
  return std::uint32_t(semilla(k));
}

// Returns a pointer into v, usable only while that vector is alive and unchanged. The first of
// several equal ids wins, and null means that none matched, which callers use to choose a drawing
// without a card.
const Carta* buscar(const std::vector<Carta>& v, const std::string& id) {
  for (const Carta& c : v)
    if (c.id == id) return &c;
  return nullptr;
}

// Lets two names match whatever their underscores: "a_bc" and "ab_c" both become "abc".
std::string sin_guiones(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '_') r += c;
  return r;
}

// Gold letters: the text's mask bevelled by its own blurred edge, a dark outline and a glow.
void letras_doradas(Lienzo& l, V2 base, const std::string& t, EstiloTexto e, const Metal& m, Col brillo) {
  // The mask holds the bare letters, without outline or shadow, so its alpha is the text's own
  // coverage. Glow, bevel and final blend all derive from it.
  Lienzo mask(l.w(), l.h());
  EstiloTexto blanco = e;
  blanco.color = Col(1, 1, 1);
  blanco.contorno = 0;
  blanco.sombra = 0;
  pintar_texto(mask, base, t, blanco);
  Lienzo suave = mask;
  // The blur turns the letters' hard edge into a slope, which the bevel below reads as relief. Its
  // size follows the type size, so the bevel keeps its proportion.
  suave.desenfocar(e.tam * 0.05f);
  // Glow and outline under the letters.
  Lienzo glow = mask;
  glow.desenfocar(e.tam * 0.18f);
  // The glow goes under the outline and the outline under the gold; the gold pass then covers the
  // inside of the dark letters.
  l.iluminar([&](V2 p) { return brillo.con_a(glow.at(int(p.x), int(p.y)).a * 0.7f); });
  EstiloTexto borde = e;
  borde.color = Col(0.05f, 0.03f, 0.02f, 0.95f);
  borde.contorno = e.tam * 0.06f;
  borde.color_contorno = borde.color;
  borde.sombra = e.tam * 0.08f;
  pintar_texto(l, base, t, borde);
  // The gold gradient runs from the ascent line to the baseline; anything below the baseline takes
  // the last colour through clamp01.
  float a0 = base.y - ascenso(e), a1 = base.y;
  l.cada([&](V2 p, Px& d) {
    int x = int(p.x), y = int(p.y);
    float a = mask.at(x, y).a;
    if (a <= 0) return;
    // Differences across two pixels of the blurred alpha give a vector that points into the
    // letter.
    float gx = suave.color(x + 1, y).a - suave.color(x - 1, y).a;
    float gy = suave.color(x, y + 1).a - suave.color(x, y - 1).a;
    // Positive where the edge faces the light, up and to the left. On a top edge with gy = 0.1 and
    // gx = 0 this gives 0.32, so the colour moves 0.32 * 0.6 = 19 % towards white; edges facing
    // away go to m.oscuro instead.
    float luz = -(gx * -0.6f + gy * -0.8f) * 4.f;
    float t_ = clamp01((p.y - a0) / std::max(1.f, a1 - a0));
    // The quick drop between 0.45 and 0.55 puts a dark horizon across the letters, which makes
    // them look like polished metal.
    Col c = rampa({{0, m.claro}, {0.45f, m.medio}, {0.55f, oscurecer(m.medio, 0.25f)}, {1, m.claro}}, t_);
    c = mezcla(c, luz > 0 ? Col(1, 1, 1) : m.oscuro, clamp01(std::fabs(luz)) * 0.6f);
    // Px stores colour multiplied by alpha, so it is divided out before mixing and multiplied back
    // on storing. An empty pixel would divide by zero, hence the test.
    Col dst = d.a > 0 ? Col(d.r / d.a, d.g / d.a, d.b / d.a) : Col(0, 0, 0);
    Col out = mezcla(dst, c, a);
    // Usual "over" coverage: a = 0.5 on a pixel of alpha 0.5 gives 0.75.
    float na = a + d.a * (1 - a);
    d = {out.r * na, out.g * na, out.b * na, na};
  });
}

// A shield-like badge outline used by the rank insignias.
Forma escudo_insignia(V2 c, float r) {
  Forma f;
  // Corners are fractions of r, so a second shield with a smaller r nests inside the first and
  // leaves an even-looking rim.
  f.poligono({c + V2{-r * 0.82f, -r * 0.78f}, c + V2{0, -r * 0.95f}, c + V2{r * 0.82f, -r * 0.78f},
              c + V2{r * 0.75f, r * 0.2f}, c + V2{0, r * 0.98f}, c + V2{-r * 0.75f, r * 0.2f}},
             r * 0.08f);
  return f;
}

// Draws a diamond with a vertical gradient and a lighter upper left quarter, then adds its glow.
void gema(Lienzo& l, V2 c, float r, Col col) {
  Forma g;
  g.poligono({c + V2{0, -r}, c + V2{0.78f * r, 0}, c + V2{0, r}, c + V2{-0.78f * r, 0}});
  l.pintar(g.limite().crecer(2), [&](V2 p) {
    float d = g.d(p);
    float t = clamp01((p.y - c.y + r) / (2 * r));
    Col k = mezcla(aclarar(col, 0.45f), oscurecer(col, 0.45f), t);
    if (p.x < c.x && p.y < c.y) k = aclarar(k, 0.3f);
    return k.con_a(cob(d));
  });
  // The box is grown by r because the glow needs room: at distance r it has fallen to exp(-2.5) *
  // 0.35, about 3 %, so the box edge hardly shows.
  l.iluminar(g.limite().crecer(r),
             [&](V2 p) { return col.con_a(std::exp(-std::max(0.f, g.d(p)) / (r * 0.4f)) * 0.35f); });
}

}  // namespace

// ---- menu backgrounds ----

void fondo_menu(Salida& s, const std::string& ruta, const std::string& nombre, const std::vector<Carta>& cartas) {
  const int W = 1600, H = 900;  // covered over any screen: soft enough to grow
  Escena e;
  // A Domain card whose id equals the name, underscores aside, lends its own scene. If several
  // match, the last one is used.
  const Carta* dom = nullptr;
  for (const Carta& c : cartas)
    if (c.es_dominio() && sin_guiones(c.id) == sin_guiones(nombre)) dom = &c;
  if (dom) {
    e = escena_de_carta(*dom, "d");
  } else {
    static const struct {
      char l;
      Region r;
      Hora h;
    } TABLA[] = {
        {'a', Region::REINO, Hora::DORADA},  {'b', Region::MAR, Hora::ATARDECER},   {'e', Region::HIELO, Hora::NOCHE},
        {'f', Region::SELVA, Hora::DIA},     {'g', Region::DESIERTO, Hora::DORADA}, {'h', Region::CIELOS, Hora::ALBA},
        {'i', Region::VOLCAN, Hora::NOCHE},  {'j', Region::RUINAS, Hora::DORADA},   {'k', Region::ALTIPLANO, Hora::DIA},
        {'l', Region::VALLE, Hora::ALBA},    {'m', Region::REINO, Hora::NOCHE},     {'p', Region::MAR, Hora::DIA},
        {'q', Region::CIELOS, Hora::DORADA}, {'s', Region::SELVA, Hora::ATARDECER}};
    // These values stay for a name that is not one of the table's single letters. The name still
    // goes into the seed below.
    Region r = Region::REINO;
    Hora h = Hora::DIA;
    for (auto& t : TABLA)
      if (nombre.size() == 1 && nombre[0] == t.l) r = t.r, h = t.h;
    e = escena_de_region(r, h, semilla("fondo_" + nombre));
    e.rayos = h == Hora::DORADA || h == Hora::ALBA;
  }
  e.intensidad = 0.85f;
  // Painted at three quarters of its size and grown: a calm background behind the menus.
  Vista v;
  // The scale uses the painted width, 1200, and not the final 1600: 1200 / 1.8 is about 667 pixels
  // per scene unit. Changing the three quarters here but not in the call below would change how
  // much of the scene is seen.
  v.esc = float(W) * 0.75f / 1.8f;
  v.origen = {-0.4f, e.suelo - 0.66f};
  Lienzo l = pintar_escena(e, v, W * 3 / 4, H * 3 / 4).escalar(W, H);
  s.imagen(ruta, l, 84);
}

// ---- logo, emblem and small icons ----

void titulo(Salida& s, const std::string& ruta) {
  const int W = 1400, H = 299;
  Lienzo l(W, H);
  EstiloTexto e{Letra::NUMERO, 200, Col(1, 1, 1)};
  // The order matters: the size is fitted first, the spacing is a fraction of that size, and the
  // width used for centring is measured with both set.
  e.tam = tam_que_cabe("LUMAREST", e, float(W) - 260, 60);
  e.espaciado = e.tam * 0.04f;
  float w = ancho_texto("LUMAREST", e);
  // Puts the baseline 0.38 of the ascent below the middle; for an ascent of 100 that is y = 149.5
  // + 38 = 187.5.
  float base = H * 0.5f + ascenso(e) * 0.38f;
  // The emblem behind the middle of the word and two flourishes.
  pintar_emblema(l, {W / 2.f, H * 0.5f}, 140, metal_oro(), paleta::CIAN, 3);
  // A dark haze between emblem and word keeps the letters readable. It is 35 % at the centre and
  // falls to 0.35 / e, about 13 %, at 70 pixels above or below.
  l.pintar([&](V2 p) {
    return Col(
        0.02f, 0.02f, 0.06f,
        0.35f * std::exp(-std::pow((p.y - H * 0.5f) / 70.f, 2.f)) * std::exp(-std::pow((p.x - W / 2.f) / 600.f, 2.f)));
  });
  letras_doradas(l, {(W - w) / 2.f, base}, "LUMAREST", e, metal_oro(), hex("#ffb347"));
  for (float sx : {-1.f, 1.f}) {
    Forma f;
    // Each flourish starts 20 pixels outside the measured word, and sx mirrors it about the canvas
    // centre.
    float x0 = W / 2.f + sx * (w / 2 + 20);
    f.capsula({x0, H * 0.52f}, {x0 + sx * 90, H * 0.52f}, 4, 1);
    // The diamond spans 88 to 112 pixels from x0 and so overlaps the tip of the 90-pixel bar,
    // which makes them one piece.
    f.poligono({{x0 + sx * 100, H * 0.52f - 12},
                {x0 + sx * 112, H * 0.52f},
                {x0 + sx * 100, H * 0.52f + 12},
                {x0 + sx * 88, H * 0.52f}});
    pintar_metal(l, f, metal_oro(), 2, 7);
  }
  s.imagen(ruta, l, 95);
}

void emblema(Salida& s, const std::string& ruta) {
  const int N = 512;
  Lienzo l(N, N);
  V2 c{N / 2.f, N / 2.f};
  Forma disco;
  disco.circulo(c, 240);
  // The shadow is laid first; the disc then covers it except where the offset and the blur let it
  // show.
  sombra_de(l, disco, 10, {0, 8}, 0.6f);
  l.pintar([&](V2 p) {
    float d = disco.d(p);
    // 0 at the centre and 1 at the disc's edge, so the night colour deepens outwards.
    float r = len(p - c) / 240;
    return mezcla(paleta::NOCHE_CLARA, paleta::NOCHE_PROFUNDA, r).con_a(cob(d));
  });
  Forma aro;
  aro.arco(c, 228, 18, 0, 2 * PI);
  pintar_metal(l, aro, metal_oro(), 5, 1);
  pintar_emblema(l, c, 185, metal_oro(), paleta::CIAN, 2);
  s.imagen(ruta, l);
}

void aura(Salida& s, const std::string& ruta) {
  const int N = 128;
  Lienzo l(N, N);
  V2 c{64, 64};
  l.iluminar([&](V2 p) { return paleta::CIAN.con_a(std::exp(-len(p - c) / 22.f) * 0.6f); });
  Forma g;
  g.poligono({c + V2{0, -50}, c + V2{36, -8}, c + V2{0, 52}, c + V2{-36, -8}}, 2);
  l.pintar(g.limite().crecer(2), [&](V2 p) {
    float d = g.d(p);
    float t = clamp01((p.y - 14) / 100.f);
    Col k = mezcla(hex("#e8fbff"), hex("#1a6a9a"), t);
    // The comparison turns into 0 or 1, so above the girdle only the left facet is lightened.
    if (p.y < c.y - 8) k = mezcla(k, Col(1, 1, 1), 0.3f * float(p.x < c.x));
    return k.con_a(cob(d));
  });
  Forma facetas;
  // This edge lies at y = -8, the height of the gem's widest corners, and runs from one to the
  // other.
  facetas.capsula(c + V2{-36, -8}, c + V2{36, -8}, 1.2f, 1.2f);
  facetas.capsula(c + V2{0, -50}, c + V2{0, 52}, 1.f, 1.f);
  pintar_forma(l, facetas, Col(1, 1, 1, 0.5f));
  s.imagen(ruta, l);
}

void espadas(Salida& s, const std::string& ruta) {
  const int N = 256;
  Lienzo l(N, N);
  // Shares the silhouette of the "desafio" ability icon, so a change to that glyph also changes
  // this picture.
  Forma f = glifo_habilidad("desafio", {128, 128}, 110);
  sombra_de(l, f, 6, {0, 6}, 0.7f);
  pintar_metal(l, f, metal_oro(), 6, 11);
  s.imagen(ruta, l);
}

void runa(Salida& s, const std::string& ruta) {
  const int N = 128;
  Lienzo l(N, N);
  V2 c{64, 64};
  Forma f;
  f.arco(c, 52, 8, 0, 2 * PI);
  f.capsula(c + V2{0, -34}, c + V2{0, 34}, 5, 5);
  f.capsula(c + V2{0, -34}, c + V2{24, -12}, 5, 4);
  f.capsula(c + V2{0, 2}, c + V2{22, 24}, 5, 4);
  f.capsula(c + V2{0, 2}, c + V2{-22, 24}, 5, 4);
  // Inside the shape d is negative and exp would rise above 1; the max keeps the glow flat there
  // and lets it fade only outwards.
  l.iluminar([&](V2 p) { return paleta::ORO.con_a(std::exp(-std::max(0.f, f.d(p)) / 6.f) * 0.5f); });
  pintar_metal(l, f, metal_oro(), 3, 12);
  s.imagen(ruta, l);
}

// rango must be 0 to 7: it indexes the eight colours of LIT directly. The insignia grows with it:
// wings from 2, laurel from 5, a gem from 6 and the crown at 7. Pieces are painted from back to
// front, so the shield hides the roots of the wings.
void insignia(Salida& s, const std::string& ruta, int rango) {
  const int N = 256;
  Lienzo l(N, N);
  V2 c{128, 124};
  static const char* LIT[] = {"#a9b2ba", "#ff9a4a", "#cfe6ff", "#f6d85a", "#7ff5e0", "#8fd8ff", "#19c3e6", "#19c3e6"};
  Col col = hex(LIT[rango]);
  // Grey, bronze and silver serve ranks 0 to 2 and gold serves 7. Ranks 3 to 6 derive their three
  // metal tones from the rank's own colour.
  Metal m = rango == 0   ? Metal{hex("#d8dde2"), hex("#7a8288"), hex("#2a2e32")}
            : rango == 1 ? metal_bronce()
            : rango == 2 ? metal_plata()
            : rango >= 7 ? metal_oro()
                         : Metal{aclarar(col, 0.7f), aclarar(col, 0.1f), oscurecer(col, 0.6f)};
  std::uint32_t sem = s32("insignia" + std::to_string(rango));
  // Wings from the third rank, laurels from the fifth, a crown for the top rank.
  if (rango >= 2) {
    Forma alas;
    for (float sx : {-1.f, 1.f})
      for (int i = 0; i < 4 + rango / 2; ++i) {
        // The divisor is the number of feathers less one, so t goes from 0 to exactly 1. Rank 4
        // has six feathers a side in steps of 0.2.
        float t = float(i) / float(3 + rango / 2);
        V2 a = c + V2{sx * 60, -30 + t * 50};
        V2 b = c + V2{sx * (118 - t * 30), -70 + t * 90};
        alas.capsula(a, b, 9 - t * 3, 2);
      }
    sombra_de(l, alas, 4, {0, 4}, 0.6f);
    pintar_metal(l, alas, m, 3, sem);
  }
  if (rango >= 5) {
    Forma laurel;
    for (float sx : {-1.f, 1.f})
      for (int i = 0; i < 7; ++i) {
        // Leaves start near the bottom, 0.45 radians to each side, and climb to 0.45 + 6 * 0.33 =
        // 2.43, about 139 degrees, leaving space at the top.
        float a = PI / 2 + sx * (0.45f + 0.33f * float(i));
        laurel.elipse(c + polar(a, 102), {9, 9});
      }
    pintar_metal(l, laurel, metal_oro(), 3, sem + 1);
  }
  Forma esc = escudo_insignia(c, 78);
  sombra_de(l, esc, 6, {0, 6}, 0.7f);
  pintar_metal(l, esc, m, 7, sem + 2);
  // The coloured field is the same shield at 60 instead of 78; the difference is the metal rim
  // that stays visible.
  Forma interior = escudo_insignia(c, 60);
  l.pintar(interior.limite().crecer(2), [&](V2 p) {
    float d = interior.d(p);
    float t = clamp01((p.y - (c.y - 60)) / 120);
    return mezcla(oscurecer(col, 0.35f), oscurecer(col, 0.8f), t).con_a(cob(d));
  });
  // The rank's mark: chevrons for the lower ranks, stars above.
  Forma marca;
  if (rango <= 1) {
    // Rank 0 gets one chevron and rank 1 two, the second 26 pixels higher.
    for (int i = 0; i <= rango; ++i) {
      float y = c.y + 10 - float(i) * 26;
      marca.poligono({c + V2{-34, y - c.y + 14}, c + V2{0, y - c.y - 14}, c + V2{34, y - c.y + 14},
                      c + V2{34, y - c.y + 26}, c + V2{0, y - c.y - 2}, c + V2{-34, y - c.y + 26}});
    }
  } else {
    // Ranks 2, 3 and 4 get one, two and three stars; higher ranks stay at three and stand out by
    // laurel, gem and crown.
    int n = std::min(rango - 1, 3);
    for (int i = 0; i < n; ++i) {
      // Centres the row: three stars sit at -36, 0 and 36, two at -18 and 18. From rank 6 the row
      // drops 12 pixels to make room for the gem above it.
      V2 sc = c + V2{(float(i) - float(n - 1) / 2) * 36, rango >= 6 ? 12.f : 0.f};
      std::vector<V2> v;
      for (int k = 0; k < 10; ++k) v.push_back(sc + polar(-PI / 2 + float(k) * PI / 5, (k % 2) ? 7.f : 17.f));
      marca.poligono(v);
    }
  }
  pintar_metal(l, marca, aclarar(m.claro, 0.2f).r > 0 ? Metal{Col(1, 1, 1), aclarar(col, 0.5f), col} : m, 2, sem + 3);
  if (rango >= 6) gema(l, c + V2{0, -30}, 16, col);
  if (rango >= 7) {
    Forma corona;
    corona.poligono({c + V2{-52, -86}, c + V2{-58, -132}, c + V2{-28, -104}, c + V2{0, -146}, c + V2{28, -104},
                     c + V2{58, -132}, c + V2{52, -86}},
                    3);
    sombra_de(l, corona, 4, {0, 4}, 0.6f);
    pintar_metal(l, corona, metal_oro(), 4, sem + 4);
    gema(l, c + V2{0, -110}, 10, paleta::CIAN);
  }
  s.imagen(ruta, l);
}

void estuche_base(Salida& s, const std::string& ruta) {
  const int W = 600, H = 981;
  Lienzo l(W, H);
  Forma cuerpo = caja_redonda(Caja(0, 0, float(W), float(H)), 30);
  std::uint32_t sem = s32("estuche");
  l.pintar([&](V2 p) {
    float d = cuerpo.d(p);
    float t = p.y / float(H);
    Col c = mezcla(hex("#e4e8ee"), hex("#b4bcc6"), t);
    c = c * (0.97f + 0.04f * fbm(p.x * 0.02f, p.y * 0.02f, 3, sem));
    // Acrylic: a diagonal sheen and a bright edge.
    c = c + Col(1, 1, 1) * (0.12f * std::exp(-std::pow((p.x - p.y * 0.5f - 120) / 80.f, 2.f)));
    // 1 at the outline and 0 from six pixels inward, so the white edge stays a narrow band.
    float borde = clamp01(1 + d / 6.f);
    c = mezcla(c, Col(1, 1, 1), borde * 0.5f);
    return c.con_a(cob(d));
  });
  // The recessed window where the card sits (below the label band).
  float m = 0.06f * W;
  // With m = 36 the window starts at 36 + 150 + 21.6 = 207.6 and ends at 945, between x = 36 and
  // 564. The 150 is a quarter of the width, kept free for the label.
  Caja ventana(m, m + 0.25f * W + 0.6f * m, float(W) - m, float(H) - m);
  Forma fv = caja_redonda(ventana.crecer(6), 12);
  l.pintar(ventana.crecer(10), [&](V2 p) {
    float d = fv.d(p);
    // Taking |d| shades both sides of the outline, strongest on the line itself and gone 8 pixels
    // away. The middle of the window is left as it was.
    float sombra = clamp01(1 - std::fabs(d) / 8.f);
    return Col(0.25f, 0.28f, 0.33f).con_a(sombra * 0.45f);
  });
  Forma tornillos;
  for (V2 q : {V2{22, 22}, V2{float(W) - 22, 22}, V2{22, float(H) - 22}, V2{float(W) - 22, float(H) - 22}})
    tornillos.circulo(q, 7);
  pintar_metal(l, tornillos, metal_plata(), 2, sem + 1);
  s.imagen(ruta, l, 92);
}

void marco_final(Salida& s, const std::string& ruta, bool victoria) {
  // The frame's image covers the art's rectangle grown by 16 % of its height on every side.
  const int AW = 720, AH = 600, M = 96, W = AW + 2 * M, H = AH + 2 * M;
  Lienzo l(W, H);
  Metal m = victoria ? Metal{hex("#ffffff"), hex("#8fc8ff"), hex("#1a3a7a")}
                     : Metal{hex("#f0c8b8"), hex("#8a4a3a"), hex("#2a0a0a")};
  Metal oro = victoria ? metal_oro() : Metal{hex("#c8a890"), hex("#6a4a3a"), hex("#1a0e08")};
  Caja arte{float(M), float(M), float(M + AW), float(M + AH)};
  // The inner edge goes 2 pixels inside the art's rectangle, so that no gap opens between frame
  // and picture.
  Forma marco = marco_de(arte.crecer(34), 26, arte.crecer(-2), 10);
  sombra_de(l, marco, 14, {0, 10}, 0.7f);
  pintar_metal(l, marco, oro, 8, 21);
  // A thinner inlay in the result's own colour, between 14 and 4 pixels outside the art, over the
  // wide frame.
  pintar_metal(l, marco_de(arte.crecer(14), 16, arte.crecer(4), 10), m, 3, 22);
  Forma orn;
  for (V2 esq : {V2{arte.x0, arte.y0}, V2{arte.x1, arte.y0}, V2{arte.x0, arte.y1}, V2{arte.x1, arte.y1}}) {
    if (victoria) {
      orn.agregar(emblema_forma(esq, 52));
    } else {
      for (int k = 0; k < 5; ++k) {
        // Points from the art's centre out through the corner, so the same code fans the spikes
        // outwards at all four corners.
        V2 d = norm(esq - arte.centro());
        float a = std::atan2(d.y, d.x) + (float(k) - 2) * 0.35f;
        // The middle spike is the longest: the five reach 64, 72, 80, 72 and 64 pixels from the
        // corner.
        orn.poligono(
            {esq + polar(a - 0.12f, 30), esq + polar(a, 80 - 8 * std::fabs(float(k) - 2)), esq + polar(a + 0.12f, 30)});
      }
      orn.circulo(esq, 30);
    }
  }
  V2 cima{float(W) / 2, arte.y0 - 20};
  if (victoria) {
    for (float sx : {-1.f, 1.f})
      for (int i = 0; i < 6; ++i) {
        float t = float(i) / 5.f;
        // The wing tips go from 190 out and 70 up to 130 out and 10 up. As cima.y is 96 - 20 = 76,
        // the highest tip is centred at y = 6, close to the canvas edge.
        orn.capsula(cima + V2{sx * 30, 0}, cima + V2{sx * (190 - t * 60), -70 + t * 60}, 10 - t * 4, 2);
      }
  }
  sombra_de(l, orn, 8, {0, 6}, 0.6f);
  pintar_metal(l, orn, oro, 5, 23);
  // Painted last, so that it covers the place where the wings meet.
  gema(l, cima, victoria ? 30.f : 24.f, victoria ? paleta::CIAN : hex("#d6403a"));
  s.imagen(ruta, l, 92);
}

void vidrio_roto(Salida& s, const std::string& ruta) {
  const int W = 720, H = 600;
  Lienzo l(W, H);
  V2 o{0.6f * W, 0.36f * H};
  // All the cracks draw from this one sequence in order. An extra draw, or one taken away, alters
  // every crack that follows it.
  Azar az("vidrio");
  Forma grietas, brillos;
  for (int i = 0; i < 14; ++i) {
    // Cracks start 2 * PI / 14 = 0.45 radians apart. A shift of at most 0.2 is less than half of
    // that, so neighbours never swap their starting order.
    float a = float(i) / 14.f * 2 * PI + az.f(-0.2f, 0.2f);
    V2 p = o;
    float largo = az.f(0.5f, 1.f) * float(W) * 0.7f;
    for (int k = 0; k < 7; ++k) {
      a += az.f(-0.35f, 0.35f);
      V2 q = p + polar(a, largo / 7);
      // Each crack is seven short capsules that thin from 2.2 to 1.0, every one starting where the
      // last ended.
      grietas.capsula(p, q, 2.2f - float(k) * 0.2f, 2.f - float(k) * 0.2f);
      brillos.capsula(p + V2{1, -1}, q + V2{1, -1}, 0.7f, 0.6f);
      // One side branch at most, at the third segment. The draw is made only when k is 2, since &&
      // stops before it otherwise.
      if (k == 2 && az.si(0.6f)) {
        float b = a + (az.si(0.5f) ? 0.7f : -0.7f);
        V2 r = q + polar(b, largo * 0.2f);
        grietas.capsula(q, r, 1.4f, 0.6f);
      }
      p = q;
    }
  }
  // Rings around the impact.
  for (int r = 0; r < 3; ++r) {
    float rad = 30.f + float(r) * 45 + az.f(-5, 5);
    for (int k = 0; k < 14; ++k) {
      // A piece covers 50 to 95 % of its sector, so the rings stay broken like real fractures.
      float a0 = float(k) / 14.f * 2 * PI, a1 = a0 + 2 * PI / 14 * az.f(0.5f, 0.95f);
      grietas.capsula(o + polar(a0, rad), o + polar(a1, rad + az.f(-6, 6)), 1.4f, 1.2f);
    }
  }
  pintar_forma(l, grietas, Col(0.05f, 0.05f, 0.07f, 0.85f));
  // The light lines lie one pixel up and to the right of the dark ones and must come after them to
  // read as a glint on the edge.
  pintar_forma(l, brillos, Col(0.92f, 0.94f, 1.f, 0.7f));
  l.iluminar([&](V2 p) { return Col(1, 1, 1).con_a(std::exp(-len(p - o) / 40.f) * 0.5f); });
  s.imagen(ruta, l, 92);
}

// ---- hub ----

const std::vector<std::string>& HUB_IMAGENES() {
  // These names are also the keys that hub() compares. A new one without a branch there is painted
  // as a sunset scene from CIELOS with a card in front.
  static const std::vector<std::string> v = {
      "casa.png",   "marco_panel.png", "marco_grande.png", "medallon.png",           "jugar.png",
      "p_col.webp", "p_maz.webp",      "p_inv.webp",       "noticia_temporada.webp", "noticia_reto.webp"};
  return v;
}

// Ornaments are handled first and return early; the names left over are scenes with objects on
// top. The name also seeds metal and scene.
void hub(Salida& s, const std::string& ruta, const std::string& n) {
  std::uint32_t sem = s32("hub" + n);
  if (n == "casa.png") {
    Lienzo l(128, 128);
    Forma f;
    f.poligono({{64, 12}, {118, 58}, {104, 58}, {104, 114}, {24, 114}, {24, 58}, {10, 58}}, 3);
    f.restar().caja({64, 96}, {13, 20}, 6).unir();
    pintar_glifo(l, f, paleta::ORO, aclarar(paleta::ORO, 0.55f), 4);
    s.imagen(ruta, l);
    return;
  }
  if (n == "marco_panel.png" || n == "marco_grande.png") {
    bool grande = n == "marco_grande.png";
    int W = grande ? 1024 : 512, H = grande ? 512 : 320;
    Lienzo l(W, H);
    Caja c(10, 10, float(W) - 10, float(H) - 10);
    Forma f = marco_de(c, 22, c.crecer(grande ? -16.f : -11.f), 14);
    sombra_de(l, f, 6, {0, 4}, 0.6f);
    pintar_metal(l, f, metal_oro(), 4, sem);
    Forma orn;
    for (V2 esq : {V2{c.x0, c.y0}, V2{c.x1, c.y0}, V2{c.x0, c.y1}, V2{c.x1, c.y1}}) {
      // d points from the corner to the centre, so its signs turn the one polygon the right way at
      // each of the four corners.
      V2 d = norm(c.centro() - esq);
      orn.poligono({esq + d * 4, esq + V2{d.x * 40, d.y * 4}, esq + d * 18, esq + V2{d.x * 4, d.y * 40}}, 2);
    }
    orn.poligono({{W / 2.f - 30, c.y0 + 2}, {W / 2.f, c.y0 - 8}, {W / 2.f + 30, c.y0 + 2}, {W / 2.f, c.y0 + 12}}, 2);
    pintar_metal(l, orn, metal_oro(), 3, sem + 1);
    s.imagen(ruta, l);
    return;
  }
  if (n == "medallon.png") {
    Lienzo l(256, 256);
    V2 c{128, 128};
    Forma f;
    f.arco(c, 110, 22, 0, 2 * PI);
    // Sixteen beads, 22.5 degrees apart. At 122 plus a radius of 5 they reach 127, just within the
    // canvas half-width of 128.
    for (int i = 0; i < 16; ++i) f.circulo(c + polar(float(i) * PI / 8, 122), 5);
    sombra_de(l, f, 6, {0, 5}, 0.6f);
    pintar_metal(l, f, metal_oro(), 5, sem);
    s.imagen(ruta, l);
    return;
  }
  if (n == "jugar.png") {
    Lienzo l(600, 200);
    Caja c(12, 12, 588, 188);
    Forma f = caja_redonda(c, 60);
    sombra_de(l, f, 10, {0, 8}, 0.7f);
    l.pintar(c.crecer(2), [&](V2 p) {
      float t = (p.y - c.y0) / c.h();
      Col k = mezcla(hex("#ffd970"), hex("#b86a10"), t);
      // A soft horizontal sheen centred 30 pixels below the button's top edge.
      k = k + Col(1, 1, 1) * (0.25f * std::exp(-std::pow((p.y - c.y0 - 30) / 25.f, 2.f)));
      return k.con_a(cob(f.d(p)));
    });
    pintar_metal(l, marco_de(c, 60, c.crecer(-8), 52), metal_oro(), 3, sem);
    s.imagen(ruta, l);
    return;
  }
  // Panel and news art: scenes with the game's pictures in them.
  int W = n.rfind("noticia", 0) == 0 ? 1280 : 640, H = n.rfind("noticia", 0) == 0 ? 640 : 400;
  Hora h = n == "noticia_temporada.webp" ? Hora::NOCHE : (n == "noticia_reto.webp" ? Hora::DORADA : Hora::ATARDECER);
  Region r = n == "p_col.webp"
                 ? Region::REINO
                 : (n == "p_maz.webp" ? Region::RUINAS : (n == "p_inv.webp" ? Region::DESIERTO : Region::CIELOS));
  Escena e = escena_de_region(r, h, semilla(n));
  Vista v;
  v.esc = float(W) / 1.3f;
  v.origen = {-0.15f, e.suelo - 0.8f};
  Lienzo l = pintar_escena(e, v, W, H);
  // Darkens the scene to 70 % so that the objects stand out. Alpha is left alone, so the picture
  // stays as opaque as it was.
  l.cada([&](V2, Px& d) { d.r *= 0.7f, d.g *= 0.7f, d.b *= 0.7f; });
  V2 c{W / 2.f, H / 2.f};
  if (n == "p_col.webp" || n == "p_maz.webp") {
    for (int i = -2; i <= 2; ++i) {
      // The card is built around the origin, turned there and only then moved. Moving it first
      // would swing it about the canvas corner.
      Forma carta = caja_redonda(Caja(-40, -56, 40, 56), 6)
                        .girada(n == "p_col.webp" ? float(i) * 0.22f : 0, {0, 0})
                        .movida(c + (n == "p_col.webp" ? V2{float(i) * 62, std::fabs(float(i)) * 12}
                                                       : V2{float(i) * 8, -float(i) * 8}));
      sombra_de(l, carta, 6, {4, 6}, 0.6f);
      // i + 2 goes from 0 to 4, one Ideal colour for each card, so IDEALES() must hold at least
      // five entries.
      pintar_forma(l, carta, IDEALES()[std::size_t(i + 2)].color);
      pintar_metal(l, marco_de(carta.limite(), 6, carta.limite().crecer(-5), 3), metal_oro(), 2, sem);
    }
  } else if (n == "p_inv.webp") {
    for (int i = -1; i <= 1; ++i) {
      Forma sb =
          caja_redonda(Caja(-46, -72, 46, 72), 8).girada(float(i) * 0.18f, {0, 0}).movida(c + V2{float(i) * 90, 10});
      sombra_de(l, sb, 8, {4, 8}, 0.6f);
      pintar_metal(l, sb, i == 0 ? metal_oro() : (i < 0 ? metal_violeta() : metal_plata()), 8,
                   sem + std::uint32_t(i + 5));
      pintar_emblema(l, c + V2{float(i) * 90, 10}, 26, metal_oro(), paleta::CIAN, sem);
    }
  } else if (n == "noticia_temporada.webp") {
    l.iluminar([&](V2 p) { return paleta::CIAN.con_a(std::exp(-len(p - c) / 160.f) * 0.5f); });
    Forma f = escudo_insignia(c, 150);
    sombra_de(l, f, 10, {0, 10}, 0.7f);
    pintar_metal(l, f, metal_oro(), 10, sem);
    gema(l, c, 60, paleta::CIAN);
  } else {
    l.iluminar([&](V2 p) {
      V2 d = p - c;
      float a = std::atan2(d.y, d.x);
      // cos(a * 14) gives fourteen rays, and the power of 6 narrows them: halfway down a ray's
      // flank 0.5 becomes 0.016. The factor must be whole, or a seam would show on the left where
      // atan2 jumps from PI to -PI.
      return paleta::ORO.con_a(std::pow(0.5f + 0.5f * std::cos(a * 14), 6.f) * std::exp(-len(d) / 400.f) * 0.7f);
    });
    Forma carta = caja_redonda(Caja(c.x - 110, c.y - 154, c.x + 110, c.y + 154), 12);
    sombra_de(l, carta, 10, {6, 10}, 0.7f);
    pintar_metal(l, carta, metal_oro(), 30, sem);
    pintar_emblema(l, c, 70, metal_oro(), hex("#ffd75e"), sem + 1);
  }
  s.imagen(ruta, l, 86);
}

// ---- packs and products ----

namespace {

// A foil pack: crimped at top and bottom, its art in the middle.
Lienzo pintar_sobre(int tipo, const std::vector<Carta>* cartas) {
  const int W = 400, H = 640;
  Lienzo l(W, H);
  static const char* COLOR[] = {"#2c2f55", "#c9a24a", "#3f7fe0", "#d6403a"};
  // tipo is clamped for the colour, so a value outside 0 to 3 takes the nearest entry.
  Col base = hex(COLOR[std::clamp(tipo, 0, 3)]);
  Caja c(20, 16, float(W) - 20, float(H) - 16);
  Forma f = caja_redonda(c, 14);
  sombra_de(l, f, 10, {0, 10}, 0.6f);
  std::uint32_t sem = s32("sobre" + std::to_string(tipo));
  l.pintar(c.crecer(2), [&](V2 p) {
    float t = (p.x - c.x0) / c.w();
    Col k = mezcla(aclarar(base, 0.25f), oscurecer(base, 0.45f), t);
    // Foil: bright folds and crinkles.
    float pliegue = 0.5f + 0.5f * std::sin(p.x * 0.05f + fbm(p.x * 0.01f, p.y * 0.01f, 3, sem) * 3);
    // Multiplies by 0.85 to 1.15 as the fold wave goes from 0 to 1, so the folds both darken and
    // brighten the foil.
    k = k * (0.85f + 0.3f * pliegue);
    // Only the 40 pixels at top and bottom are crimped, with ridges 2 * PI / 0.9, about 7 pixels,
    // apart and a brightness between 0.7 and 1.
    float crimp = (p.y < c.y0 + 40 || p.y > c.y1 - 40) ? 0.85f + 0.15f * std::sin(p.x * 0.9f) : 1.f;
    return (k * crimp).con_a(cob(f.d(p)));
  });
  (void)cartas;
  Caja ventana(56, 120, float(W) - 56, float(H) - 150);
  Forma fv = caja_redonda(ventana, 10);
  // Type 0 has no scene: its window frames the bare foil.
  if (tipo > 0) {
    Region r = tipo == 1 ? Region::REINO : (tipo == 2 ? Region::CIELOS : Region::VOLCAN);
    Hora h = tipo == 1 ? Hora::DORADA : (tipo == 2 ? Hora::NOCHE : Hora::ATARDECER);
    Escena e = escena_de_region(r, h, semilla("sobre_arte" + std::to_string(tipo)));
    Vista v;
    v.esc = ventana.w() / 0.8f;
    v.origen = {0.1f, e.suelo - 0.75f};
    Lienzo arte = pintar_escena(e, v, int(ventana.w()), int(ventana.h()));
    l.cada(ventana, [&](V2 p, Px& d) {
      float k = cob(fv.d(p));
      // The scene has its own canvas of the window's size, so the window's corner is subtracted to
      // find the matching pixel.
      Col a = arte.color(int(p.x - ventana.x0), int(p.y - ventana.y0));
      Col cur = d.a > 0 ? Col(d.r / d.a, d.g / d.a, d.b / d.a) : Col();
      Col o = mezcla(cur, a, k);
      // The blend changes the colour but keeps the pack's alpha, multiplying it back in as Px
      // expects.
      d = {o.r * d.a, o.g * d.a, o.b * d.a, d.a};
    });
  }
  pintar_metal(l, marco_de(ventana.crecer(6), 14, ventana, 10), metal_oro(), 3, sem + 1);
  pintar_emblema(l, {W / 2.f, 68}, 40, metal_oro(), paleta::CIAN, sem + 2);
  EstiloTexto e{Letra::NUMERO, 40, Col(1, 1, 1)};
  letras_doradas(l, {W / 2.f - ancho_texto("QUELMORA", e) / 2, float(H) - 88}, "QUELMORA", e, metal_oro(),
                 hex("#ffb347"));
  return l;
}

}  // namespace

void sobre(Salida& s, const std::string& ruta, int tipo) {
  s.imagen(ruta, pintar_sobre(tipo, nullptr), 90);
}

void producto(Salida& s, const std::string& ruta, const std::string& tipo) {
  const int N = 512;
  Lienzo l(N, N);
  Col base = tipo == "caja" ? hex("#ffd75e") : (tipo == "bundle" ? hex("#c9a6ff") : hex("#e0798c"));
  std::uint32_t sem = s32("producto" + tipo);
  // A box drawn in a three-quarter view: front, side and lid.
  float w = tipo == "case" ? 300.f : (tipo == "bundle" ? 230.f : 260.f), hgt = tipo == "bundle" ? 300.f : 200.f,
        prof = 90;
  // o is the lower left corner of the front face, and the other corners are offsets from it. For
  // "bundle" (230 by 300) it is {121, 426}.
  V2 o{N / 2.f - w / 2 - 20, N / 2.f + hgt / 2 + 20};
  std::vector<V2> frente = {o, o + V2{w, 0}, o + V2{w, -hgt}, o + V2{0, -hgt}};
  // Depth is drawn as a shift of 54 right and 45 up (90 * 0.6 and 90 * 0.5). Side and lid use the
  // same shift, so their edges meet.
  std::vector<V2> lado = {o + V2{w, 0}, o + V2{w + prof * 0.6f, -prof * 0.5f},
                          o + V2{w + prof * 0.6f, -hgt - prof * 0.5f}, o + V2{w, -hgt}};
  std::vector<V2> tapa = {o + V2{0, -hgt}, o + V2{w, -hgt}, o + V2{w + prof * 0.6f, -hgt - prof * 0.5f},
                          o + V2{prof * 0.6f, -hgt - prof * 0.5f}};
  Forma todo;
  todo.poligono(frente).poligono(lado).poligono(tapa);
  sombra_de(l, todo, 14, {10, 14}, 0.6f);
  // Paints one face: luz mixes from the darkened base colour at 0 to the full one at 1, with a
  // little noise, and a gold line follows the outline.
  auto cara = [&](const std::vector<V2>& p, float luz) {
    Forma f;
    f.poligono(p);
    l.pintar(f.limite().crecer(2), [&](V2 q) {
      float n = fbm(q.x * 0.02f, q.y * 0.02f, 2, sem);
      Col k = mezcla(oscurecer(base, 0.55f), base, luz) * (0.95f + 0.05f * n);
      return k.con_a(cob(f.d(q)));
    });
    Forma borde;
    // The modulo joins the last corner back to the first, which closes the outline.
    for (std::size_t i = 0; i < p.size(); ++i) borde.capsula(p[i], p[(i + 1) % p.size()], 2.5f, 2.5f);
    pintar_metal(l, borde, metal_oro(), 1.5f, sem + 1);
  };
  // The lid is the brightest face and the side the darkest. The front goes last, so its gold line
  // lies on top along the shared edges.
  cara(lado, 0.35f);
  cara(tapa, 0.9f);
  cara(frente, 0.65f);
  pintar_emblema(l, o + V2{w / 2, -hgt / 2}, std::min(w, hgt) * 0.3f, metal_oro(), paleta::CIAN, sem + 2);
  if (tipo == "bundle") {
    Forma cinta;
    cinta.capsula(o + V2{w / 2, 0}, o + V2{w / 2, -hgt}, 9, 9);
    pintar_metal(l, cinta, metal_oro(), 3, sem + 3);
  }
  s.imagen(ruta, l, 90);
}

const std::vector<std::string>& PRODUCTOS3D() {
  // producto3d() reads its options out of these names by prefix and by words such as "lado" or
  // "tapa", so the spelling decides size, colour and lettering.
  static const std::vector<std::string> v = {
      "caja_tapa.jpg",   "caja_pared.jpg",      "caja_lado.jpg",     "case_tapa.jpg",
      "case_pared.jpg",  "case_lado.jpg",       "bundle_frente.jpg", "bundle_lado.jpg",
      "bundle_tapa.jpg", "bundle_interior.jpg", "fondo.jpg",         "sobre_1.png",
      "sobre_2.png",     "sobre_3.png",         "cinta.png",         "sello.png"};
  return v;
}

void producto3d(Salida& s, const std::string& ruta, const std::string& n) {
  std::uint32_t sem = s32("p3d" + n);
  if (n.rfind("sobre_", 0) == 0) {
    // Takes the single digit after "sobre_" as the pack type: "sobre_2.png" gives 2. This version
    // is saved without the quality number that sobre() passes.
    s.imagen(ruta, pintar_sobre(n[6] - '0', nullptr));
    return;
  }
  if (n == "cinta.png") {
    Lienzo l(512, 64);
    l.pintar([&](V2 p) {
      float t = p.y / 64.f;
      Col k = rampa({{0, hex("#7a5c22")},
                     {0.3f, hex("#ffd75e")},
                     {0.5f, hex("#fff6cf")},
                     {0.7f, hex("#e8b84a")},
                     {1, hex("#6e4608")}},
                    t);
      return k.con_a(1);
    });
    s.imagen(ruta, l);
    return;
  }
  if (n == "sello.png") {
    Lienzo l(256, 256);
    V2 c{128, 128};
    Forma f;
    std::vector<V2> v;
    // Forty vertices, 9 degrees apart and alternating between 116 and 104, give the seal twenty
    // teeth.
    for (int i = 0; i < 40; ++i) v.push_back(c + polar(float(i) * PI / 20, (i % 2) ? 104.f : 116.f));
    f.poligono(v, 2);
    sombra_de(l, f, 6, {0, 4}, 0.6f);
    l.pintar(f.limite().crecer(2), [&](V2 p) {
      Col k = mezcla(hex("#d6403a"), hex("#6a0a0a"), len(p - c) / 116.f);
      return k.con_a(cob(f.d(p)));
    });
    pintar_emblema(l, c, 70, metal_oro(), hex("#ffd75e"), sem);
    s.imagen(ruta, l);
    return;
  }
  // Box faces and the backdrop: printed card stock with the set's trade dress.
  int W = 1024, H = n.find("lado") != std::string::npos ? 512 : 1024;
  Lienzo l(W, H);
  // The prefix picks the product's colour; the backdrop and the bundle's inside then replace it
  // with darker ones of their own.
  Col base = n.rfind("caja", 0) == 0 ? hex("#2c2f55") : (n.rfind("case", 0) == 0 ? hex("#5a1a2a") : hex("#3a2a6a"));
  if (n == "fondo.jpg") base = hex("#0d0f1a");
  if (n == "bundle_interior.jpg") base = hex("#1a1426");
  tela_fondo(l, base, aclarar(base, 0.25f), sem, 1);
  if (n != "fondo.jpg" && n != "bundle_interior.jpg") {
    Caja c(30, 30, float(W) - 30, float(H) - 30);
    pintar_metal(l, marco_de(c, 30, c.crecer(-16), 20), metal_oro(), 4, sem + 1);
    float r = std::min(W, H) * 0.3f;
    pintar_emblema(l, {W / 2.f, H / 2.f}, r, metal_oro(), paleta::CIAN, sem + 2);
    // Only fronts and lids carry the name. Walls and sides get the frame and the emblem alone.
    if (n.find("frente") != std::string::npos || n.find("tapa") != std::string::npos) {
      EstiloTexto e{Letra::NUMERO, float(W) * 0.09f, Col(1, 1, 1)};
      letras_doradas(l, {W / 2.f - ancho_texto("LUMAREST", e) / 2, float(H) * 0.86f}, "LUMAREST", e, metal_oro(),
                     hex("#ffb347"));
    }
  } else if (n == "fondo.jpg") {
    l.iluminar([&](V2 p) { return paleta::ORO.con_a(std::exp(-len(p - V2{W / 2.f, H / 2.f}) / 300.f) * 0.25f); });
  }
  // Comes last so that it darkens frame, emblem and letters together with the ground.
  l.vineta(0.4f, 0.7f);
  s.imagen(ruta, l, 88);
}

void torres_fondo(Salida& s, const std::string& ruta) {
  const int W = 1920, H = 1080;
  Escena e = escena_de_region(Region::ALTIPLANO, Hora::ATARDECER, semilla("torres_fondo"));
  e.rayos = true;
  Vista v;
  v.esc = float(W) / 1.8f;
  v.origen = {-0.4f, e.suelo - 0.66f};
  Lienzo l = pintar_escena(e, v, W, H);
  // Eight towers on the ridges, from far to near.
  Forma torres;
  Azar az("torres");
  for (int i = 0; i < 8; ++i) {
    float x = 120 + float(i) * 240 + az.f(-40, 40);
    // Tower feet follow a gentle wave between 0.58 and 0.66 of the height, so they do not stand in
    // a straight row.
    float base = float(H) * (0.62f + 0.04f * std::sin(float(i) * 1.7f));
    float alto = az.f(260, 420), ancho = az.f(44, 64);
    torres.caja({x, base - alto / 2}, {ancho / 2, alto / 2});
    torres.poligono(
        {{x - ancho * 0.7f, base - alto}, {x, base - alto - ancho * 1.6f}, {x + ancho * 0.7f, base - alto}});
    for (int k = 0; k < 3; ++k)
      torres.caja({x - ancho * 0.33f + float(k) * ancho * 0.33f, base - alto * 0.55f}, {ancho * 0.08f, ancho * 0.2f});
  }
  pintar_forma(l, torres, oscurecer(e.pal.sombra, 0.3f).con_a(0.95f));
  for (int i = 0; i < 8; ++i) {
    float x = 120 + float(i) * 240;
    // Limits each light to a column 120 pixels wide. At its edge, 60 pixels from the centre, the
    // glow is down to exp(-2) * 0.3, about 4 %.
    l.iluminar(Caja(x - 60, 0, x + 60, float(H)), [&](V2 p) {
      return paleta::ORO.con_a(std::exp(-len(p - V2{x, float(H) * 0.3f}) / 30.f) * 0.3f);
    });
  }
  s.imagen(ruta, l, 84);
}

// ---- stickers and avatars ----

namespace {

// The expression marks of a sticker, by the last word of its id.
Forma marca_expresion(const std::string& id, V2 c, float r) {
  // Uses what follows the first underscore: "x_risa" gives "risa". Without an underscore, npos + 1
  // wraps to 0 and the whole id becomes the key.
  std::string k = id.substr(id.find('_') + 1);
  Forma f;
  if (k == "corazon" || k == "respeto" || k == "calma") {
    // A heart: two circles for the lobes and a triangle that overlaps them and ends in the point.
    f.circulo(c + V2{-r * 0.3f, -r * 0.2f}, r * 0.34f).circulo(c + V2{r * 0.3f, -r * 0.2f}, r * 0.34f);
    f.poligono({c + V2{-r * 0.6f, -r * 0.05f}, c + V2{r * 0.6f, -r * 0.05f}, c + V2{0, r * 0.65f}}, r * 0.05f);
  } else if (k == "pensando") {
    for (int i = 0; i < 3; ++i) f.circulo(c + V2{(float(i) - 1) * r * 0.5f, 0}, r * 0.16f);
  } else if (k == "dormido") {
    for (int i = 0; i < 2; ++i) {
      V2 o = c + V2{float(i) * r * 0.45f - r * 0.2f, -float(i) * r * 0.5f + r * 0.2f};
      float s = r * (0.45f - 0.12f * float(i));
      // Three strokes make a Z; the second letter is smaller and sits higher to the right.
      f.capsula(o + V2{-s, -s}, o + V2{s, -s}, s * 0.16f, s * 0.16f);
      f.capsula(o + V2{s, -s}, o + V2{-s, s}, s * 0.16f, s * 0.16f);
      f.capsula(o + V2{-s, s}, o + V2{s, s}, s * 0.16f, s * 0.16f);
    }
  } else if (k == "asombro" || k == "furia" || k == "enojo") {
    f.capsula(c + V2{0, -r * 0.7f}, c + V2{0, r * 0.2f}, r * 0.18f, r * 0.12f);
    f.circulo(c + V2{0, r * 0.6f}, r * 0.16f);
  } else if (k == "aprueba" || k == "cumbre") {
    f.capsula(c + V2{-r * 0.55f, 0}, c + V2{-r * 0.15f, r * 0.45f}, r * 0.16f, r * 0.16f);
    f.capsula(c + V2{-r * 0.15f, r * 0.45f}, c + V2{r * 0.6f, -r * 0.5f}, r * 0.16f, r * 0.16f);
  } else if (k == "dado") {
    f.caja(c, {r * 0.6f, r * 0.6f}, r * 0.15f);
    f.restar();
    for (V2 d : {V2{-0.3f, -0.3f}, V2{0, 0}, V2{0.3f, 0.3f}}) f.circulo(c + d * r, r * 0.1f);
    f.unir();
  } else if (k == "salud") {
    f.caja(c + V2{-r * 0.1f, 0}, {r * 0.35f, r * 0.5f}, r * 0.08f);
    f.arco(c + V2{r * 0.3f, 0}, r * 0.22f, r * 0.1f, -PI / 2, PI / 2);
  } else if (k == "risa") {
    f.arco(c, r * 0.55f, r * 0.18f, 0.2f, PI - 0.2f);
    f.circulo(c + V2{-r * 0.3f, -r * 0.3f}, r * 0.12f).circulo(c + V2{r * 0.3f, -r * 0.3f}, r * 0.12f);
  } else if (k == "acecho") {
    f.elipse(c + V2{-r * 0.35f, 0}, {r * 0.28f, r * 0.14f}).elipse(c + V2{r * 0.35f, 0}, {r * 0.28f, r * 0.14f});
  } else if (k == "raices") {
    f = glifo_ideal("armonia", c, r * 0.7f);
  } else {  // sabio and others: a star
    std::vector<V2> v;
    for (int i = 0; i < 10; ++i) v.push_back(c + polar(-PI / 2 + float(i) * PI / 5, (i % 2) ? r * 0.28f : r * 0.7f));
    f.poligono(v);
  }
  return f;
}

}  // namespace

void pegatina(Salida& s, const std::string& ruta, const Pegatina& p, const std::vector<Carta>& cartas) {
  const int N = 256;
  Lienzo l(N, N);
  V2 c{128, 128};
  // The sticker's adalid decides the portrait. If it is empty, the part of the id before the first
  // underscore is tried as a card id.
  std::string quien = p.adalid.empty() ? p.id.substr(0, p.id.find('_')) : p.adalid;
  const Carta* carta = buscar(cartas, quien);
  Forma troquel;
  troquel.circulo(c, 118);
  sombra_de(l, troquel, 6, {0, 5}, 0.6f);
  pintar_forma(l, troquel, Col(1, 1, 1));
  Forma disco;
  disco.circulo(c, 104);
  if (carta) {
    // 208 is the disc's diameter, so the portrait fills it exactly; its corner lies at 128 - 104 =
    // 24, the offset subtracted below.
    Lienzo r = retrato(*carta, 208);
    l.cada(disco.limite(), [&](V2 q, Px& d) {
      float k = cob(disco.d(q));
      if (k <= 0) return;
      Col a = r.color(int(q.x - 24), int(q.y - 24));
      // No division by alpha is needed here: the opaque white die-cut, radius 118, already lies
      // under the whole disc of 104.
      Col cur(d.r, d.g, d.b);
      Col o = mezcla(cur, a, k);
      d = {o.r, o.g, o.b, 1};
    });
  } else {  // a neutral sticker: a bright disc with a big glyph
    Col col = p.id == "icono_corazon" ? hex("#d6403a") : hex("#3f7fe0");
    l.pintar(disco.limite().crecer(2), [&](V2 q) {
      return mezcla(aclarar(col, 0.3f), oscurecer(col, 0.3f), (q.y - 24) / 208).con_a(cob(disco.d(q)));
    });
  }
  // The expression mark in a bubble at the corner (large on neutral stickers).
  bool neutra = !carta;
  // With a portrait the mark moves to the upper right. The bubble's radius of 48 around {198, 58}
  // ends at x = 246 and y = 10, inside the canvas.
  V2 mc = neutra ? c : c + V2{70, -70};
  float mr = neutra ? 70.f : 40.f;
  if (!neutra) {
    Forma burbuja;
    burbuja.circulo(mc, mr + 8);
    sombra_de(l, burbuja, 4, {0, 3}, 0.5f);
    pintar_forma(l, burbuja, Col(1, 1, 1));
  }
  Forma marca = marca_expresion(p.id, mc, mr * 0.8f);
  Col tinta = p.tono == "molesto" ? hex("#d6403a") : (p.tono == "alegre" ? hex("#e8a020") : hex("#3f7fe0"));
  pintar_forma(l, marca, neutra ? Col(1, 1, 1) : tinta);
  s.imagen(ruta, l, 90);
}

void avatar(Salida& s, const std::string& ruta, const std::string& id, const std::vector<Carta>& cartas) {
  const int N = 256;
  // A card id gives the plain portrait and returns before the gold ring; the drawings below are
  // for ids without a card.
  if (const Carta* c = buscar(cartas, id)) {
    s.imagen(ruta, retrato(*c, N), 90);
    return;
  }
  Lienzo l(N, N);
  V2 c{128, 128};
  Col fondo1 = paleta::NOCHE_CLARA, fondo2 = paleta::NOCHE_PROFUNDA;
  if (id == "rosa") fondo1 = hex("#6a1a3a"), fondo2 = hex("#1a0610");
  if (id == "dragon") fondo1 = hex("#5a1a0a"), fondo2 = hex("#120402");
  l.pintar([&](V2 p) { return mezcla(fondo1, fondo2, len(p - c) / 180).con_a(1); });
  if (id == "rosa") {
    Forma rosa;
    for (int capa = 0; capa < 3; ++capa)
      for (int i = 0; i < 5; ++i) {
        float a = float(i) * 2 * PI / 5 + float(capa) * 0.6f;
        rosa.elipse(c + polar(a, 30.f - float(capa) * 9), {34.f - float(capa) * 8, 26.f - float(capa) * 6});
      }
    rosa.capsula(c + V2{0, 40}, c + V2{-10, 120}, 5, 4);
    l.pintar(rosa.limite().crecer(2), [&](V2 p) {
      V2 g;
      float d = rosa.d_grad(p, g);
      // Petals and stem are one silhouette, so the colour is chosen by height: below c.y + 42 it
      // is the stem's green.
      Col k = p.y > c.y + 42 ? hex("#3a7a2a") : mezcla(hex("#ff5a7a"), hex("#8a0a2a"), clamp01(len(p - c) / 60));
      k = mezcla(k, Col(1, 1, 1), clamp01(1 + d / 3) * std::max(0.f, -g.y) * 0.4f);
      return k.con_a(cob(d));
    });
  } else if (id == "espadas") {
    Forma f = glifo_habilidad("desafio", c, 96);
    sombra_de(l, f, 6, {0, 6}, 0.7f);
    pintar_metal(l, f, metal_plata(), 6, 31);
  } else if (id == "dragon") {
    Forma ojo;
    ojo.elipse(c, {100, 56});
    l.pintar(ojo.limite().crecer(2), [&](V2 p) {
      // Dividing each axis by its radius makes r 0 at the centre and 1 on the whole rim, so the
      // colours follow the eye's oval.
      float r = len(V2{(p.x - c.x) / 100, (p.y - c.y) / 56});
      Col k = mezcla(hex("#ffe08a"), hex("#d6401a"), r);
      return k.con_a(cob(ojo.d(p)));
    });
    Forma pupila;
    pupila.elipse(c, {12, 50});
    pintar_forma(l, pupila, hex("#0a0402"));
    // The glow comes after the pupil and is at its strongest within the eye, so it also warms the
    // dark slit a little.
    l.iluminar([&](V2 p) { return hex("#ff8a2a").con_a(std::exp(-std::max(0.f, ojo.d(p)) / 16.f) * 0.5f); });
  } else {  // "dorso": the back's emblem
    pintar_emblema(l, c, 100, metal_oro(), paleta::CIAN, 41);
  }
  Forma aro;
  aro.arco(c, 124, 8, 0, 2 * PI);
  pintar_metal(l, aro, metal_oro(), 3, 42);
  s.imagen(ruta, l, 90);
}

}  // namespace assetgen
