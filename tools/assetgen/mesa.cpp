/*
 * Paints the table artwork pixel by pixel and hands each finished picture to Salida under the
 * given path or folder. The public painters share a shape: pick a palette from an id or theme
 * name, derive a noise seed from that name, then lay down ground, shadows, metal, emblem and
 * vignette in that order, since later layers cover earlier ones. Shapes are signed distances in
 * pixels, negative inside, which cob turns into edge coverage. The pentagon pieces take their
 * geometry from common helpers, so frames, hollows, shadows and normal maps line up only while
 * those helpers agree.
 */
#include "mesa.h"

#include "adorno.h"
#include "cartas.h"
#include "escena.h"
#include "iconos.h"

namespace assetgen {

namespace {

// Keeps the low 32 bits of semilla's result. Callers add small offsets (sem + 1, sem + 2) so that
// layers of one picture do not share a seed.
std::uint32_t s32(std::string_view k) {
  return std::uint32_t(semilla(k));
}

// ---- card backs ----

struct Diseno {
  Col fondo1, fondo2;  // centre and edge of the field
  Metal metal;
  // Tints the field's pattern and the emblem, and is the glow colour of the eclipse and virtual
  // backs.
  Col gema;
};

// An id that matches no branch gets the last palette. The same id is tested again in dorso for
// pattern and centrepiece, so a new back usually needs entries in both places.
Diseno diseno_dorso(const std::string& id) {
  if (id == "alba") return {hex("#f3a98a"), hex("#5a2a3a"), metal_oro(), hex("#ffcf7a")};
  if (id == "crepusculo") return {hex("#6a3a8a"), hex("#140a24"), metal_oro(), hex("#ff9a4a")};
  if (id == "original")
    return {hex("#b8322a"), hex("#3a0a0a"), {hex("#fff6e0"), hex("#f0e0c0"), hex("#6a5a3a")}, hex("#f3ead2")};
  if (id == "primer_dorso") return {hex("#e8dcc0"), hex("#9a8660"), metal_bronce(), hex("#6a4a2a")};
  if (id == "virtual")
    return {hex("#0a3a4a"), hex("#02080e"), {hex("#c8ffff"), hex("#3ad8ff"), hex("#0a4a6a")}, hex("#5fd4ff")};
  if (id == "dia_noche") return {hex("#f0c060"), hex("#1a2050"), metal_oro(), hex("#ffffff")};
  if (id == "dos_auras") return {hex("#2a1a4a"), hex("#07060f"), metal_plata(), hex("#5fd4ff")};
  if (id == "quelms") return {hex("#2f7a5a"), hex("#08201a"), metal_oro(), hex("#3fae5a")};
  if (id == "eclipse") return {hex("#1a1024"), hex("#000000"), metal_violeta(), hex("#ffb060")};
  if (id == "alianzas") return {hex("#3a2a6a"), hex("#0a0818"), metal_oro(), hex("#c9a6ff")};
  return {hex("#2c2f55"), hex("#090b16"), metal_oro(), hex("#5fd4ff")};  // clasico
}

}  // namespace

// Layers go field, frames, centrepiece, emblem, vignette, and last a trim to the card's rounded
// outline. An id without a centrepiece branch still gets rays and a large emblem.
void dorso(Salida& s, const std::string& ruta, const std::string& id) {
  const float W = CARTA_W, H = CARTA_H, R = 27;
  Lienzo l(CARTA_W, CARTA_H);
  Diseno d = diseno_dorso(id);
  std::uint32_t sem = s32("dorso" + id);
  V2 c{W / 2, H / 2};
  Forma cuerpo = caja_redonda(Caja(0, 0, W, H), R);
  // The field: a radial gradient with a pattern of its own for each back.
  l.pintar([&](V2 p) {
    float dd = cuerpo.d(p);
    // More than a pixel outside the card there is nothing to blend, so the costly noise below is
    // skipped.
    if (dd > 1) return Col(0, 0, 0, 0);
    // Dividing by half the height makes r exactly 1 at the middle of the top and bottom edges; the
    // gradient reaches fondo2 slightly further out, at 1.1.
    V2 q = (p - c) / (H / 2);
    float r = len(q);
    Col col = mezcla(d.fondo1, d.fondo2, smooth(0.0f, 1.1f, r));
    float patron = 0;
    if (id == "original") {  // a bold diamond lattice
      // u and v measure how far the two diagonals are from the middle of their 60 px period, and
      // the smaller one decides, so either line lights the pixel. For x + y = 30, fract is 0.5, u
      // is 0 and the pattern has its full 0.5.
      float u = std::fabs(fract((p.x + p.y) / 60.f) - 0.5f), v = std::fabs(fract((p.x - p.y) / 60.f) - 0.5f);
      patron = smooth(0.06f, 0.03f, std::min(u, v)) * 0.5f;
    } else if (id == "virtual") {  // a glowing grid
      // Here the larger value decides and the line sits on the cell border: x = 40 gives fract 0
      // and u = 0.5, fully lit, while the middle of a cell, x = 20 and y = 20, gives 0.
      float u = std::fabs(fract(p.x / 40.f) - 0.5f), v = std::fabs(fract(p.y / 40.f) - 0.5f);
      patron = smooth(0.48f, 0.5f, std::max(u, v)) * (1 - r * 0.6f);
    } else if (id == "dia_noche") {  // day above the diagonal, night below
      // Signed height below the line from the top left to the bottom right corner. Negative is
      // day, positive night, blended over a band of 8 px measured vertically.
      float k = smooth(-4, 4, (p.y - p.x * H / W) * 1.f);
      col = mezcla(mezcla(hex("#ffd890"), hex("#e08a3a"), r), mezcla(hex("#2a3a7a"), hex("#05081a"), r), k);
    } else if (id == "primer_dorso") {  // parchment
      patron = fbm(p.x * 0.01f, p.y * 0.01f, 4, sem) * 0.3f;
    } else {  // fine radiating rays
      float a = std::atan2(q.y, q.x);
      // A whole number of rays (24) makes the cosine meet itself where atan2 jumps from PI to -PI,
      // so no seam shows. The sixth power thins the rays, and they fade out by r = 1.
      patron = std::pow(0.5f + 0.5f * std::cos(a * 24.f), 6.f) * 0.18f * (1 - smooth(0.2f, 1.0f, r));
    }
    // The clamp is needed because patron can come straight from noise, whose value is not confined
    // to 0..1 here.
    col = mezcla(col, aclarar(d.gema, 0.2f), clamp01(patron));
    col = col * (0.94f + 0.08f * fbm(p.x * 0.05f, p.y * 0.05f, 2, sem + 1));
    return col.con_a(cob(dd));
  });
  // Frames: the rim and an inner filigree border.
  pintar_metal(l, marco_de(Caja(0, 0, W, H), R, Caja(12, 12, W - 12, H - 12), R - 9), d.metal, 5, sem);
  Forma interior = marco_de(Caja(34, 34, W - 34, H - 34), 18, Caja(40, 40, W - 40, H - 40), 14);
  // The corner discs join the border's own shape, so the metal pass shades them as one piece with
  // it.
  for (V2 esq : {V2{34, 34}, V2{W - 34, 34}, V2{34, H - 34}, V2{W - 34, H - 34}}) interior.circulo(esq, 12);
  pintar_metal(l, interior, d.metal, 2, sem + 1);
  // Centrepiece by design.
  if (id == "alba" || id == "dia_noche") {
    Forma sol;
    sol.circulo(c, 70);
    // Sixteen rays start 82 px out, clear of the disc's 70, so a gap of about 12 px separates them
    // from it.
    for (int i = 0; i < 16; ++i)
      sol.poligono({c + polar(float(i) * PI / 8 - 0.08f, 82), c + polar(float(i) * PI / 8, 150),
                    c + polar(float(i) * PI / 8 + 0.08f, 82)});
    sombra_de(l, sol, 8, {0, 6}, 0.6f);
    pintar_metal(l, sol, d.metal, 6, sem + 2);
  }
  if (id == "crepusculo" || id == "dia_noche") {
    Forma luna;
    // On dia_noche the sun holds the centre, so the moon shrinks from 110 to 60 and moves down and
    // right. It is painted after the sun and covers it where they meet.
    V2 lc = id == "dia_noche" ? c + V2{90, 160} : c;
    float lr = id == "dia_noche" ? 60.f : 110.f;
    luna.circulo(lc, lr);
    // restar() makes the next circle cut instead of add, and unir() returns to adding. With lr =
    // 110 the cut has radius 93.5 and is shifted by (49.5, -22), leaving a crescent about 71 px
    // thick at its widest, on the lower left.
    luna.restar().circulo(lc + V2{lr * 0.45f, -lr * 0.2f}, lr * 0.85f).unir();
    sombra_de(l, luna, 8, {0, 6}, 0.6f);
    pintar_metal(l, luna, d.metal, 5, sem + 3);
  }
  if (id == "eclipse") {
    l.iluminar([&](V2 p) {
      float r = len(p - c);
      // A narrow ring at radius 120 plus a wide halo. The factor (r > 120) switches the halo off
      // inside, where its exponent turns positive: at r = 0 it would reach e^2, about 7.4.
      float anillo = std::exp(-std::pow((r - 120) / 14.f, 2.f)) + 0.5f * std::exp(-(r - 120) / 60.f) * (r > 120);
      return d.gema.con_a(anillo * 0.9f);
    });
    // Painted after the glow and 2 px short of its crest, so the black disc hides the ring's inner
    // half and the brightest part shows just outside the rim.
    Forma disco;
    disco.circulo(c, 118);
    pintar_forma(l, disco, hex("#050308"));
  }
  if (id == "dos_auras") {
    for (int k = 0; k < 2; ++k) {
      // The centres end up 110 px apart, equal to the ring radius used below, so each ring passes
      // through the centre of the other.
      V2 cc = c + V2{k ? 55.f : -55.f, 0};
      Col col = k ? hex("#ff6ad5") : hex("#5fd4ff");
      l.iluminar([&](V2 p) {
        float r = len(p - cc);
        return col.con_a(std::exp(-std::pow((r - 110) / 10.f, 2.f)) * 0.9f +
                         std::exp(-std::fabs(r - 110) / 40.f) * 0.25f);
      });
    }
  }
  if (id == "alianzas") {
    for (int k = 0; k < 2; ++k) {
      Forma esc;
      // Centres lie 96 px apart and each shield is up to 124 px wide, so they overlap by about 28
      // px before turning. The right one, k = 1, is painted on top.
      V2 ec = c + V2{k ? 48.f : -48.f, 0};
      esc.poligono({ec + V2{-62, -80}, ec + V2{62, -80}, ec + V2{58, 20}, ec + V2{0, 95}, ec + V2{-58, 20}}, 6);
      sombra_de(l, esc, 8, {0, 6}, 0.5f);
      pintar_metal(l, esc.girada(k ? 0.18f : -0.18f, ec), d.metal, 5, sem + 4 + std::uint32_t(k));
    }
  }
  if (id == "virtual") {
    Forma hexa;
    std::vector<V2> v;
    // The PI / 6 offset puts a corner at the top and bottom. The sides then lie about 104 px from
    // the centre, so the hole of radius 95 leaves a band some 9 px wide at its thinnest.
    for (int i = 0; i < 6; ++i) v.push_back(c + polar(float(i) * PI / 3 + PI / 6, 120));
    hexa.poligono(v);
    hexa.restar().circulo(c, 95).unir();
    // The light is confined to the hexagon's box plus 40 px, where it has dropped to about 3 %.
    // The max keeps the inside at a flat 0.8; negative distances would otherwise brighten it.
    l.iluminar(hexa.limite().crecer(40),
               [&](V2 p) { return d.gema.con_a(std::exp(-std::max(0.f, hexa.d(p)) / 12.f) * 0.8f); });
  }
  // The emblem has to fit on the centrepiece: 64 stays within the sun's disc of 70, and 62 within
  // the eclipse's disc of 118. Designs whose middle is taken by shields or rings get a small one
  // 230 px lower instead.
  float r_emb = (id == "crepusculo" || id == "eclipse") ? 62.f : (id == "alba" || id == "dia_noche" ? 64.f : 120.f);
  if (id != "alianzas" && id != "dos_auras") pintar_emblema(l, c, r_emb, d.metal, d.gema, sem + 9);
  if (id == "dos_auras" || id == "alianzas") pintar_emblema(l, c + V2{0, 230}, 50, d.metal, d.gema, sem + 9);
  if (id == "quelms") {  // a ring of small gems around the emblem: the five Ideals
    for (std::size_t i = 0; i < IDEALES().size(); ++i) {
      // Starts at the top and steps 72 degrees. The 5 is fixed, so a sixth entry in IDEALES()
      // would land on the first gem.
      V2 gp = c + polar(-PI / 2 + float(i) * 2 * PI / 5, 190);
      Forma g;
      g.poligono({gp + V2{0, -24}, gp + V2{19, 0}, gp + V2{0, 24}, gp + V2{-19, 0}});
      sombra_de(l, g, 4, {0, 3}, 0.6f);
      pintar_forma(l, g, IDEALES()[i].color);
    }
  }
  l.vineta(0.35f, 0.5f);
  // Frames and glows were painted without regard to the card's outline, so the corners are trimmed
  // last. Colour is scaled together with alpha so that trimmed pixels keep no colour of their own.
  l.cada([&](V2 p, Px& px) {
    float k = cob(cuerpo.d(p));
    px.r *= k, px.g *= k, px.b *= k, px.a *= k;
  });
  s.imagen(ruta, l, 90);
}

// ---- playmats ----

void playmat(Salida& s, const std::string& ruta, const std::string& id) {
  const int W = 2240, H = 712;
  Lienzo l(W, H);
  std::uint32_t sem = s32("playmat" + id);
  Col base = hex("#141a36"), vetas = hex("#2c2f55");
  Metal m = metal_oro();
  // Ids that match none of these lines keep the blue and gold set above. Only crepusculo changes
  // the metal.
  if (id == "alba") base = hex("#5a2a34"), vetas = hex("#c06a5a");
  if (id == "crepusculo") base = hex("#1e1030"), vetas = hex("#4a2a6a"), m = metal_violeta();
  if (id == "quelm") base = hex("#0e2a24"), vetas = hex("#2f6a5a");
  tela_fondo(l, base, vetas, sem, 2);
  // The top edge of the picture is the table's middle line (the rival's half is this picture
  // turned over): a half emblem and half rings there join into whole ones across the table.
  V2 c{W / 2.f, 0};
  // The centre lies on the top edge, so only the lower halves of the rings at 420 and 470 px fall
  // in the picture. The rays are added for alba alone.
  l.iluminar([&](V2 p) {
    float r = len(p - c);
    float ond = std::exp(-std::pow((r - 420) / 4.f, 2.f)) + std::exp(-std::pow((r - 470) / 2.5f, 2.f)) * 0.6f;
    float rayos = 0;
    if (id == "alba")
      rayos = std::pow(0.5f + 0.5f * std::cos(std::atan2(p.y, p.x - c.x) * 30.f), 8.f) * std::exp(-r / 900.f) * 0.25f;
    return aclarar(vetas, 0.5f).con_a(ond * 0.35f + rayos);
  });
  if (id == "crepusculo") {
    Azar az("estrellas" + id);
    for (int i = 0; i < 260; ++i) {
      // Braces evaluate their values from left to right, so x is drawn before y. Changing the
      // order or number of draws moves all the stars that follow.
      V2 p{az.f(0, float(W)), az.f(0, float(H))};
      float r = az.f(0.8f, 2.2f);
      // Limiting each star to a 12 px box keeps 260 lights cheap. Even the largest, r = 2.2, has
      // faded to about 4 % six pixels out.
      l.iluminar(Caja(p.x - 6, p.y - 6, p.x + 6, p.y + 6),
                 [&](V2 q) { return Col(1, 0.95f, 1).con_a(std::exp(-len(q - p) / r) * 0.6f); });
    }
  }
  if (id == "quelm") {  // contour lines of a map
    l.cada([&](V2 p, Px& d) {
      float n = fbm(p.x * 0.0015f, p.y * 0.0015f, 4, sem + 5) * 8.f;
      // lin is 1 over most of each step and falls to 0 at whole values of n, so the contour is the
      // thin line left untinted: n = 3.5 gets the full tint, n = 3.0 none.
      float lin = smooth(0.08f, 0.0f, std::fabs(fract(n) - 0.5f) - 0.42f);
      d.r += 0.05f * lin, d.g += 0.09f * lin, d.b += 0.07f * lin;
    });
  }
  pintar_emblema(l, c + V2{0, -20}, 120, m, id == "alba" ? hex("#ffcf7a") : paleta::CIAN, sem + 1);
  // A stitched border and corner ornaments at the far ends, where no card sits.
  Forma borde =
      marco_de(Caja(14, -40, float(W) - 14, float(H) - 14), 40, Caja(26, -40, float(W) - 26, float(H) - 26), 30);
  // The border's boxes begin at y = -40, so its top side falls outside the picture and the frame
  // stays open towards the middle line.
  pintar_metal(l, borde, m, 3, sem + 2);
  for (float x : {110.f, float(W) - 110.f}) {
    Forma orn;
    V2 oc{x, float(H) * 0.62f};
    orn.agregar(emblema_forma(oc, 70));
    pintar_metal(l, orn, m, 3, sem + 3);
  }
  l.vineta(0.4f, 0.8f);
  s.imagen(ruta, l, 86);
}

// ---- the table themes ----

namespace {

// Theme names with no branch fall through to the kingdom scene; hora_tema likewise falls through
// to plain day.
Region region_tema(const std::string& t) {
  if (t == "desierto") return Region::DESIERTO;
  if (t == "bahia") return Region::MAR;
  if (t == "bosque") return Region::SELVA;
  return Region::REINO;
}
Hora hora_tema(const std::string& t) {
  if (t == "desierto") return Hora::DORADA;
  if (t == "bosque") return Hora::ALBA;
  return Hora::DIA;
}

// The ground around the table, seen from above.
Col suelo_tema(const std::string& t, V2 p, std::uint32_t sem) {
  // n varies over roughly 250 px and sets the broad patches; f varies over about 33 px and gives
  // the grain.
  float n = fbm(p.x * 0.004f, p.y * 0.004f, 5, sem), f = fbm(p.x * 0.03f, p.y * 0.03f, 3, sem + 1);
  if (t == "desierto") {
    // Ripples about 117 px apart, running mostly across x. Adding n to the phase bends them so
    // they do not look ruled.
    float rizo = 0.5f + 0.5f * std::sin(p.x * 0.05f + p.y * 0.02f + n * 6);
    return mezcla(hex("#c8965a"), hex("#e8c488"), clamp01(0.5f + n * 0.6f + rizo * 0.2f)) * (0.95f + 0.05f * f);
  }
  if (t == "bahia") {
    // 2100 is the picture width in mesa_pintada, so costa runs from 0 to 1 and must follow that W
    // if it changes.
    float costa = p.x / 2100.f;
    Col agua = mezcla(hex("#0e4a5a"), hex("#2a8a9a"), clamp01(0.5f + n));
    Col arena = mezcla(hex("#c8b080"), hex("#e8d8a8"), clamp01(0.5f + f));
    // The distance from the vertical centre line is 0 in the middle and 1 at the sides. Before
    // noise, sand reaches 105 px either side of the middle and pure water begins at 168 px; n
    // makes the shore wander.
    float k = smooth(0.1f, 0.16f, std::fabs(costa - 0.5f) * 2 + n * 0.1f);
    return mezcla(arena, agua, k);
  }
  if (t == "bosque") {
    Col musgo = mezcla(hex("#1e3a1a"), hex("#4a6a2a"), clamp01(0.5f + n * 0.8f));
    // Leaves begin to show where f passes 0.1 and are at full strength from 0.4, as f is first
    // mapped from -1..1 to 0..1.
    float hoja = smooth(0.55f, 0.7f, f * 0.5f + 0.5f);
    return mezcla(musgo, hex("#7a4a1a"), hoja * 0.5f);
  }
  float brizna = 0.5f + 0.5f * std::sin(p.x * 0.35f + f * 5) * std::sin(p.y * 0.2f);
  return mezcla(hex("#2e5a1e"), hex("#6a9a3a"), clamp01(0.5f + n * 0.7f + brizna * 0.15f));
}

// Shared by the painted table and botones_tema, so a theme's buttons match its table.
Metal metal_tema(const std::string& t) {
  if (t == "desierto") return metal_bronce();
  if (t == "bahia") return {hex("#e8fff8"), hex("#8fc8c0"), hex("#1a4a4a")};
  if (t == "bosque") return {hex("#e8d8b0"), hex("#9a7a4a"), hex("#3a2410")};
  return metal_oro();
}

}  // namespace

// Works from the ground up: terrain, scattered props, slab with its shadow, felt, engravings,
// gems, emblem, then light and vignette. The coordinates from the slab on are fixed to this 2100 x
// 900 picture.
void mesa_pintada(Salida& s, const std::string& ruta, const std::string& tema) {
  const int W = 2100, H = 900;
  Lienzo l(W, H);
  std::uint32_t sem = s32("mesa" + tema);
  // Writes the pixels directly with alpha 1, so everything after it lands on an opaque ground.
  l.cada([&](V2 p, Px& d) {
    Col c = suelo_tema(tema, p, sem);
    d = {c.r, c.g, c.b, 1};
  });
  // Around the table: the theme's ground cover (grass blades, pebbles, shells, leaves), each
  // piece painted on its own.
  Azar az("props" + tema);
  for (int i = 0; i < 420; ++i) {
    V2 p{az.f(0, float(W)), az.f(0, float(H))};
    // Leaves out props that the slab (470..1630 by 40..790) would hide, with a margin of 15 to 20
    // px. The rectangle covers about half the picture, so about half of the 420 tries are painted.
    if (p.x > 450 && p.x < 1650 && p.y > 25 && p.y < 810) continue;
    Forma f;
    Col c;
    // A name without a branch ends up with the leaves below, whereas suelo_tema falls through to
    // grass. A new theme therefore needs a branch in both.
    if (tema == "praderas") {
      float h = az.f(10, 26), a = az.f(-0.5f, 0.5f);
      f.capsula(p, p + polar(-PI / 2 + a, h), 2.2f, 0.4f);
      c = hex("#8ab84a");
    } else if (tema == "desierto") {
      float r = az.f(2, 7);
      f.elipse(p, {r, r * 0.7f});
      pintar_forma(l, f.movida({2, 2}), Col(0, 0, 0, 0.35f));
      c = hex("#9a7448");
    } else if (tema == "bahia") {
      // Keeps one shell in three. The position has already been drawn, so skipped turns still use
      // up two random numbers.
      if (i % 3) continue;
      float r = az.f(4, 9);
      f.elipse(p, {r, r * 0.6f});
      c = hex("#f4ead8");
    } else {
      float r = az.f(6, 14);
      f = Forma().elipse(p, {r, r * 0.4f}).girada(az.f(0, PI), p);
      c = hex("#8a5a24");
    }
    pintar_forma(l, f, c * (0.8f + 0.3f * az.f()));
  }
  // The table: a slab over the playmat's place (picture x = table x + 250), its felt inset,
  // engraved borders and carved marks where the rows and battle zones lie.
  Caja losa(470, 40, 1630, 790);
  Forma fl = caja_redonda(losa, 44);
  sombra_de(l, fl, 28, {0, 22}, 0.8f);
  Col piedra = tema == "bosque" ? hex("#3a2a1c") : (tema == "desierto" ? hex("#6a4a2e") : hex("#2a2f44"));
  // The extra 2 px leave room for the soft edge pixels that lie just outside the outline.
  l.pintar(losa.crecer(2), [&](V2 p) {
    float d = fl.d(p);
    float n = fbm(p.x * 0.01f, p.y * 0.01f, 4, sem + 2);
    Col c = piedra * (0.85f + 0.25f * n);
    if (tema == "bosque") c = c * (0.9f + 0.15f * std::sin(p.y * 0.08f + n * 10));  // wood grain
    return c.con_a(cob(d));
  });
  Metal m = metal_tema(tema);
  pintar_metal(l, marco_de(losa, 44, losa.crecer(-14), 32), m, 4, sem + 3);
  Col fieltro = tema == "desierto"
                    ? hex("#5a1e24")
                    : (tema == "bahia" ? hex("#0e3a44") : (tema == "bosque" ? hex("#1c3320") : hex("#16213e")));
  Caja pano = losa.crecer(-30);
  Forma fp = caja_redonda(pano, 26);
  V2 centro{1050, 414};
  l.pintar(pano.crecer(2), [&](V2 p) {
    float d = fp.d(p);
    // An ellipse 600 px wide and 380 px high from its centre, so the felt darkens evenly towards
    // the long and the short sides.
    float r = len(V2{(p.x - centro.x) / 600.f, (p.y - centro.y) / 380.f});
    // Two sines with a period of about 4.5 px suggest a weave; the weights keep trama within 0..1.
    float trama = 0.5f + 0.25f * std::sin(p.x * 1.4f) + 0.25f * std::sin(p.y * 1.4f);
    Col c = mezcla(aclarar(fieltro, 0.18f), oscurecer(fieltro, 0.35f), smooth(0.1f, 1.2f, r));
    c = c * (0.95f + 0.05f * trama) * (0.95f + 0.08f * fbm(p.x * 0.006f, p.y * 0.006f, 3, sem + 4));
    // Shades the felt along its edge: at d = 0 borde is 1 and half black is mixed in, at d = -5 a
    // quarter, and from 10 px inside nothing.
    float borde = clamp01(1 + d / 10.f);
    return mezcla(c, Col(0, 0, 0), borde * 0.5f).con_a(cob(d));
  });
  // Engraved double line along the felt, with flourishes at its corners.
  Forma lineas = marco_de(pano.crecer(-12), 18, pano.crecer(-15), 16);
  // The second line and the corner emblems join the first in one shape, so crossings merge in a
  // single metal pass instead of showing stacked edges.
  lineas.agregar(marco_de(pano.crecer(-22), 12, pano.crecer(-24), 11));
  for (V2 esq : {V2{pano.x0 + 22, pano.y0 + 22}, V2{pano.x1 - 22, pano.y0 + 22}, V2{pano.x0 + 22, pano.y1 - 22},
                 V2{pano.x1 - 22, pano.y1 - 22}})
    lineas.agregar(emblema_forma(esq, 18));
  pintar_metal(l, lineas, m, 1.2f, sem + 5);
  // Carves only the outline, fading over a few pixels on both sides of it. The distance gradient
  // points outward, so upper edges (g.y < 0) get a white line and lower ones a black line, as if
  // lit from above. Peak opacity is 0.25 * fuerza, so 0.3 for the battle zones.
  auto tallar = [&](const Forma& f, float fuerza) {
    l.pintar_sdf(
        f.limite().crecer(4), 3, [&](V2 p) { return f.d(p); },
        [&](V2 p, float d) {
          float borde = std::exp(-std::fabs(d) / 2.f);
          V2 g;
          f.d_grad(p, g);
          Col c = g.y < 0 ? Col(1, 1, 1) : Col(0, 0, 0);
          return c.con_a(borde * fuerza * 0.25f);
        });
  };
  // The two rows mirror each other about y = 414 and the battle zones about x = 1050, the point
  // stored in centro. A change to one needs the same change to its partner.
  tallar(caja_redonda(Caja(628, 80, 1472, 208), 20), 1);
  tallar(caja_redonda(Caja(628, 620, 1472, 748), 20), 1);
  for (Caja z : {Caja(568, 255, 960, 573), Caja(1140, 255, 1532, 573)}) {
    tallar(caja_redonda(z, 24), 1.2f);
    // A faint rune circle in each battle zone.
    Forma runa;
    // Two rings at 120 and 104 with eight short ticks between them, from 106 to 118, joined in one
    // shape so the 12 % tint does not double where parts touch.
    runa.arco(z.centro(), 120, 2, 0, 2 * PI);
    runa.arco(z.centro(), 104, 1.2f, 0, 2 * PI);
    for (int k = 0; k < 8; ++k)
      runa.capsula(z.centro() + polar(float(k) * PI / 4, 106), z.centro() + polar(float(k) * PI / 4, 118), 1.2f, 1.2f);
    pintar_forma(l, runa, m.claro.con_a(0.12f));
  }
  Forma linea;
  linea.capsula({520, 414}, {1580, 414}, 1.2f, 1.2f);
  pintar_forma(l, linea, m.claro.con_a(0.4f));
  // The five Ideals' gems set in the slab's rim, on both long sides.
  for (std::size_t i = 0; i < IDEALES().size(); ++i)
    for (float y : {losa.y0 + 7.f, losa.y1 - 7.f}) {
      // The gems stand at x = 730, 890, 1050, 1210 and 1370, centred on the slab for five entries.
      // The 7 px inset puts them in the middle of the 14 px metal rim.
      V2 c{losa.x0 + 260 + float(i) * 160, y};
      Forma g;
      g.poligono({c + V2{0, -9}, c + V2{7, 0}, c + V2{0, 9}, c + V2{-7, 0}});
      pintar_forma(l, g, IDEALES()[i].color);
    }
  // Painted after the centre line so that it covers the line's middle.
  pintar_emblema(l, centro, 40, m, paleta::CIAN, sem + 4);
  // A warm pool of light on the table, darker towards the edges of the picture.
  l.iluminar(losa, [&](V2 p) {
    float r = len(V2{(p.x - centro.x) / 700.f, (p.y - centro.y) / 420.f});
    return hex("#ffe8b0").con_a(0.06f * (1 - smooth(0, 1, r)));
  });
  l.vineta(0.45f, 0.8f);
  s.imagen(ruta, l, 86);
}

void fondo_mesa(Salida& s, const std::string& ruta, const std::string& tema) {
  const int W = 1600, H = 900;  // covered over any screen: soft enough to grow
  Escena e = escena_de_region(region_tema(tema), hora_tema(tema), semilla("fondo_mesa" + tema));
  e.intensidad = 0.7f;
  Vista v;
  v.esc = float(W) / 1.6f;
  v.origen = {-0.3f, -0.2f};
  Lienzo l = pintar_escena(e, v, W, H);
  // Calm and a little dark behind the playmat.
  l.cada([&](V2 p, Px& d) {
    V2 q{(p.x - W / 2.f) / (W / 2.f), (p.y - H / 2.f) / (H / 2.f)};
    // Darkens the centre most, where the playmat lies: the factor is 0.57 there and rises to
    // nearly 0.72 in the corners.
    float k = 0.72f - 0.15f * std::exp(-(q.x * q.x + q.y * q.y) * 2.f);
    d.r *= k, d.g *= k, d.b *= k;
  });
  s.imagen(ruta, l, 84);
}

// Has to name exactly the files that botones_tema writes; adding or renaming a piece means editing
// both.
std::vector<std::string> piezas_botones() {
  return {"listo_base.webp", "listo_vidrio.webp", "sol_on.webp", "sol_off.webp", "luna_on.webp", "luna_off.webp"};
}

// File names are appended straight to carpeta, so it must end with a slash. R is the radius of the
// round opening; the base and the glass both use it, which keeps them aligned when stacked.
void botones_tema(Salida& s, const std::string& carpeta, const std::string& tema) {
  const int N = 280;
  const float R = 98;
  V2 c{N / 2.f, N / 2.f};
  Metal m = metal_tema(tema);
  std::uint32_t sem = s32("botones" + tema);
  {  // The base: a ring of metal with sockets, open where the liquid shows.
    Lienzo l(N, N);
    Forma aro;
    aro.circulo(c, R + 30);
    aro.restar().circulo(c, R - 2).unir();
    sombra_de(l, aro, 8, {0, 6}, 0.7f);
    pintar_metal(l, aro, m, 6, sem);
    Forma detalle;
    detalle.arco(c, R + 12, 2.5f, 0, 2 * PI);
    for (int i = 0; i < 12; ++i) detalle.circulo(c + polar(float(i) * PI / 6, R + 21), 4.5f);
    pintar_metal(l, detalle, {m.oscuro, m.medio, hex("#000000")}, 2, sem + 1);
    // The dark disc has radius 98 and the ring's hole 96, so it overlaps the metal by 2 px and
    // leaves no transparent seam.
    Forma fondo;
    fondo.circulo(c, R);
    pintar_forma(l, fondo, hex("#0d0f1a"));
    s.imagen(carpeta + "listo_base.webp", l, 92);
  }
  {  // The glass: only highlights and a thin edge, transparent where the liquid shows.
    Lienzo l(N, N);
    l.pintar([&](V2 p) {
      V2 q = (p - c) / R;
      float r = len(q);
      if (r > 1.02f) return Col(0, 0, 0, 0);
      float borde = smooth(0.88f, 1.0f, r) * 0.45f;
      float brillo = std::exp(-std::pow(len(q - V2{-0.35f, -0.45f}) / 0.32f, 2.f)) * 0.55f;
      // The clamp on -q.y limits this inner reflection to the upper half, strongest at the top.
      float arco = std::exp(-std::pow((r - 0.8f) / 0.05f, 2.f)) * clamp01(-q.y) * 0.25f;
      // r is in units of R, so (r - 1) * R turns it back into pixels before cob softens the edge.
      return Col(1, 1, 1).con_a((borde + brillo + arco) * cob((r - 1) * R));
    });
    s.imagen(carpeta + "listo_vidrio.webp", l, 100);
  }
  // Medallion symbols: off pieces engraved in dark metal, on pieces glowing.
  auto simbolo = [&](bool sol, bool encendido) {
    Lienzo l(N, N);
    Forma f;
    if (sol) {
      f.circulo(c, 46);
      for (int i = 0; i < 12; ++i)
        f.poligono({c + polar(float(i) * PI / 6 - 0.13f, 54), c + polar(float(i) * PI / 6, (i % 2) ? 86.f : 108.f),
                    c + polar(float(i) * PI / 6 + 0.13f, 54)});
    } else {
      f.circulo(c, 80);
      // unir() has to follow the cut; without it the stars below would be carved out as well.
      f.restar().circulo(c + V2{40, -22}, 70).unir();
      for (V2 e : {V2{40, -60}, V2{70, 20}, V2{10, 70}}) {
        std::vector<V2> st;
        // Eight points alternating between 13 and 4 px from the middle make a four-pointed star.
        for (int k = 0; k < 8; ++k) st.push_back(c + e + polar(float(k) * PI / 4, (k % 2) ? 4.f : 13.f));
        f.poligono(st);
      }
    }
    if (encendido) {
      Col col = sol ? hex("#ffd060") : hex("#9fd0ff");
      // Painted before the metal so the symbol lies on top of its own glow. Lit symbols use fixed
      // colours, the same in all themes.
      l.iluminar([&](V2 p) { return col.con_a(std::exp(-std::max(0.f, f.d(p)) / 22.f) * 0.75f); });
      pintar_metal(l, f,
                   sol ? Metal{hex("#fffbe0"), hex("#ffd75e"), hex("#c07a10")}
                       : Metal{hex("#ffffff"), hex("#cfe6ff"), hex("#4a6aa8")},
                   5, sem + 3);
    } else {
      sombra_de(l, f, 3, {0, 2}, 0.6f);
      // The theme's metal moved one tone down: its middle tone serves as the light one and its
      // dark tone as the middle.
      pintar_metal(l, f, {m.medio, m.oscuro, hex("#100a04")}, 4, sem + 2);
    }
    return l;
  };
  s.imagen(carpeta + "sol_off.webp", simbolo(true, false), 92);
  s.imagen(carpeta + "sol_on.webp", simbolo(true, true), 92);
  s.imagen(carpeta + "luna_off.webp", simbolo(false, false), 92);
  s.imagen(carpeta + "luna_on.webp", simbolo(false, true), 92);
}

// ---- the pentagon token set ----

namespace {

struct Marco {
  char tipo;   // a, e, b
  int numero;  // 1..4: which keyword sockets it has
};

Forma pentagono_forma(float L, float crece) {
  std::vector<V2> p = pentagono_puntos(L);
  V2 c{0.5f * L, 0.52f * L};
  // Each corner moves crece pixels along the line from the centre, inward when crece is negative.
  // The sides move by less than the corners, so crece is not an exact border width.
  for (V2& q : p) q = q + norm(q - c) * crece;
  Forma f;
  f.poligono(p, L * 0.035f);
  return f;
}

// Socket centres as fractions of the side: upper left, upper right, lower left, lower right. With
// L = 1000 the first lies at about (220, 176). zocalos returns indices into this table.
const float ORBES[4][2] = {{0.2205f, 0.176f}, {0.7795f, 0.1735f}, {0.1325f, 0.5735f}, {0.8627f, 0.566f}};

// Frame 1 has all four sockets, 2 the upper pair, 3 only the upper right, and 4 none, as does any
// other number.
std::vector<int> zocalos(int numero) {
  if (numero == 1) return {0, 1, 2, 3};
  if (numero == 2) return {0, 1};
  if (numero == 3) return {1};
  return {};
}

// The frame's shape: the rim of the pentagon, its keyword sockets, the strength medallion and
// the two Ideal mounts.
Forma forma_marco(float L, const Marco& m) {
  // The rim is the enlarged pentagon minus a slightly shrunken one. The sockets must be added
  // after unir(); placed before the cut, their inner parts would be removed with the centre.
  Forma f = pentagono_forma(L, L * 0.035f);
  f.restar();
  f.agregar(pentagono_forma(L, -L * 0.012f));
  f.unir();
  for (int z : zocalos(m.numero)) {
    V2 c{ORBES[z][0] * L, ORBES[z][1] * L};
    // 0.085 is the hollow and 0.022 the metal around it. huecos repeats the centres and the inner
    // radii, so both functions have to change together.
    f.circulo(c, 0.085f * L + 0.022f * L);
  }
  V2 med{0.504f * L, 0.832f * L};
  f.circulo(med, 0.082f * L + 0.024f * L);
  for (float s : {-1.f, 1.f}) f.circulo(med + V2{s * 0.25f * L, 0.02f * L}, 0.065f * L + 0.016f * L);
  if (m.tipo == 'a') {  // a crown of points on the Adalid's frame
    for (int i = 0; i < 5; ++i) {
      float x = (0.3f + 0.1f * float(i)) * L;
      // The middle point is taller. With L = 100 the base lies at y = 14, the centre tip at 4 and
      // the other four at 8.
      float alto = (i == 2 ? 0.1f : 0.06f) * L;
      f.poligono({{x - 0.03f * L, 0.14f * L}, {x, 0.14f * L - alto}, {x + 0.03f * L, 0.14f * L}});
    }
  }
  return f;
}

// The hollows of the sockets, where the token draws its own discs.
Forma huecos(float L, const Marco& m) {
  // Only the inner radii appear here, without the metal widths that forma_marco adds. The result
  // is painted over the solid discs of the frame to open them.
  Forma f;
  for (int z : zocalos(m.numero)) f.circulo({ORBES[z][0] * L, ORBES[z][1] * L}, 0.085f * L);
  V2 med{0.504f * L, 0.832f * L};
  f.circulo(med, 0.082f * L);
  for (float s : {-1.f, 1.f}) f.circulo(med + V2{s * 0.25f * L, 0.02f * L}, 0.065f * L);
  return f;
}

Metal metal_marco(char tipo, bool firmada) {
  // The signed metal wins over the type, so signed frames of all three types share the violet and
  // differ only in shape.
  if (firmada) return metal_violeta();
  if (tipo == 'a') return {hex("#fff8d8"), hex("#ffd75e"), hex("#7a4e04")};
  if (tipo == 'e') return {hex("#fff0b8"), hex("#e3a93a"), hex("#5e3a0e")};
  return metal_plata();
}

}  // namespace

Lienzo mascara_pentagono() {
  const int L = FICHA_L;
  Lienzo l(L, L);
  Forma f = pentagono_forma(float(L), 0);
  pintar_forma(l, f, Col(1, 1, 1, 1));
  return l;
}

// Lists 42 names: the mask, the halo, four shadows, and three pictures for each of the twelve
// frames. They must match what pentagono writes.
std::vector<std::string> piezas_pentagono() {
  std::vector<std::string> v = {"mascara.png", "halo.png"};
  for (int i = 1; i <= 4; ++i) v.push_back("sombra" + std::to_string(i) + ".png");
  for (char t : {'a', 'e', 'b'})
    for (int i = 1; i <= 4; ++i) {
      std::string n = std::string(1, t) + std::to_string(i);
      v.push_back(n + ".png");
      v.push_back("f_" + n + ".png");
      v.push_back("normal_" + n + ".png");
    }
  return v;
}

void pentagono(Salida& s, const std::string& carpeta) {
  const int L = FICHA_L;
  const float Lf = float(L);
  s.imagen(carpeta + "mascara.png", mascara_pentagono());
  {  // The halo: the silhouette's soft glow, drawn over the box grown by 16 % per side.
    // 1.32 is the box plus 16 % on both sides, so the shape has to move by that same 0.16 to stay
    // centred.
    int N = int(Lf * 1.32f);
    Lienzo l(N, N);
    Forma f = pentagono_forma(Lf, 0).movida({Lf * 0.16f, Lf * 0.16f});
    l.pintar([&](V2 p) {
      float d = f.d(p);
      return Col(1, 1, 1).con_a(d < 0 ? 0.9f : std::exp(-d / (Lf * 0.06f)) * 0.9f);
    });
    s.imagen(carpeta + "halo.png", l);
  }
  for (int n = 1; n <= 4; ++n) {  // Shadows, drawn at 1.3 times the box.
    int N = int(Lf * 1.3f);
    Lienzo l(N, N);
    // One shadow per socket layout serves all types. It is built from the plain 'b' frame, so the
    // crown of the 'a' frames casts none.
    Forma f = forma_marco(Lf, {'b', n}).movida({Lf * 0.15f, Lf * 0.15f});
    // Fills the frame's open centre, since the token behind it should cast a solid shadow.
    f.agregar(pentagono_forma(Lf, 0).movida({Lf * 0.15f, Lf * 0.15f}));
    pintar_forma(l, f, Col(0, 0, 0, 0.75f));
    l.desenfocar(Lf * 0.04f);
    s.imagen(carpeta + "sombra" + std::to_string(n) + ".png", l);
  }
  for (char t : {'a', 'e', 'b'})
    for (int n = 1; n <= 4; ++n) {
      Marco m{t, n};
      Forma f = forma_marco(Lf, m);
      Forma h = huecos(Lf, m);
      std::string nombre = std::string(1, t) + std::to_string(n);
      for (bool firmada : {false, true}) {
        Lienzo l(L, L);
        // Plain and signed versions use the same shape and seed and differ only in metal, which
        // lets them share one normal map.
        pintar_metal(l, f, metal_marco(t, firmada), Lf * 0.018f, s32(nombre));
        pintar_forma(l, h, hex("#120c06"));
        // A thin inner lip around each socket.
        Forma lab;
        // Only the keyword sockets get this lip; the medallion and the two mounts do not.
        for (int z : zocalos(n))
          lab.arco({ORBES[z][0] * Lf, ORBES[z][1] * Lf}, 0.085f * Lf + 0.004f * Lf, 0.008f * Lf, 0, 2 * PI);
        pintar_forma(l, lab, metal_marco(t, firmada).oscuro);
        s.imagen(carpeta + (firmada ? "f_" : "") + nombre + ".png", l);
      }
      // Normal map: the rim's relief as a dome across its width.
      Lienzo nm(L, L);
      nm.pintar([&](V2 p) {
        float d = f.d(p);
        if (d > 1) return Col(0, 0, 0, 0);
        float e = 0.75f;
        // Forward differences give the direction in which the distance grows. norm then removes
        // the length, so the step of 0.75 px does not affect the slope.
        float dx = f.d(p + V2{e, 0}) - d, dy = f.d(p + V2{0, e}) - d;
        // The tilt is full at the edge and gone once 0.018 of the side deep. Halfway, k = 0.5, nz
        // is about 0.87 and blue about 0.93; deeper in, the surface faces straight out.
        float prof = clamp01(-d / (Lf * 0.018f));
        float k = 1 - prof;
        V2 g = norm(V2{dx, dy}) * k;
        // At the very edge g has length 1, and rounding could push the sum just above it; the max
        // keeps the root from being taken of a negative number.
        float nz = std::sqrt(std::max(0.f, 1 - g.x * g.x - g.y * g.y));
        // Green is subtracted because picture y grows downward while the map stores y upward.
        return Col(0.5f + 0.5f * g.x, 0.5f - 0.5f * g.y, 0.5f + 0.5f * nz).con_a(cob(d));
      });
      s.imagen(carpeta + "normal_" + nombre + ".png", nm);
    }
}

void ficha_campeon(Salida& s, const std::string& ruta, const Carta& c) {
  const int L = FICHA_L;
  // Cut with the same silhouette that pentagono saves as mascara.png, so the art fits inside the
  // frame drawn over it.
  Lienzo arte = ficha_de_arte(pintar_arte(c, "a"), mascara_pentagono());
  Lienzo l(L, L);
  // Frame 4 has no keyword sockets, leaving the crown, the medallion and the two mounts. The
  // huecos call below must be given the same pair.
  Forma f = forma_marco(float(L), {'a', 4});
  sombra_de(l, pentagono_forma(float(L), 0), 6, {0, 5}, 0.7f);
  l.componer(arte, 0, 0);
  pintar_metal(l, f, metal_marco('a', false), float(L) * 0.018f, s32(c.id));
  pintar_forma(l, huecos(float(L), {'a', 4}), hex("#120c06"));
  s.imagen(ruta, l, 92);
}

void mesa_quelm(Salida& s, const std::string& ruta) {
  const int W = 2048, H = 1024;
  Lienzo l(W, H);
  std::uint32_t sem = s32("mesa_quelm");
  // Dark velvet on polished wood.
  l.cada([&](V2 p, Px& d) {
    // The noise is stretched ten times longer along x than along y, so the wood grain runs
    // lengthwise.
    float n = fbm(p.x * 0.002f, p.y * 0.02f, 4, sem);
    Col madera = mezcla(hex("#2a160a"), hex("#5a3418"), clamp01(0.5f + 0.5f * std::sin(p.y * 0.04f + n * 8)));
    d = {madera.r, madera.g, madera.b, 1};
  });
  Caja tapete(90, 90, float(W) - 90, float(H) - 90);
  Forma ft = caja_redonda(tapete, 40);
  sombra_de(l, ft, 16, {0, 10}, 0.7f);
  l.pintar(tapete.crecer(2), [&](V2 p) {
    // Scaled separately by half the width and half the height, so the velvet darkens as an ellipse
    // that follows the picture's proportions.
    float r = len(V2{(p.x - W / 2.f) / (W / 2.f), (p.y - H / 2.f) / (H / 2.f)});
    Col c = mezcla(hex("#1e2a5a"), hex("#0a0e24"), smooth(0, 1.1f, r)) *
            (0.95f + 0.05f * fbm(p.x * 0.05f, p.y * 0.05f, 2, sem + 1));
    return c.con_a(cob(ft.d(p)));
  });
  pintar_metal(l, marco_de(tapete, 40, tapete.crecer(-10), 32), metal_oro(), 3, sem + 2);
  pintar_emblema(l, {W / 2.f, H / 2.f}, 150, metal_oro(), paleta::CIAN, sem + 3);
  l.vineta(0.35f, 0.7f);
  s.imagen(ruta, l, 86);
}

}  // namespace assetgen
