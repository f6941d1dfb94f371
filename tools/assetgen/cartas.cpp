/*
 * Paints cards from back to front and cuts smaller pictures out of their art. pintar_arte comes
 * first: it renders the scene and keeps it with the view used, and the other painters take that
 * result, except retrato, which renders its own scene. The version given to pintar_arte must suit
 * the painter that follows, since cara_de_carta samples art the size of the window and
 * arte_completo draws over art the size of the card. Both finish by cutting the canvas to the
 * card's rounded outline, so that step has to stay last. Random detail is seeded from the card's
 * id plus a suffix, which keeps each variant repeatable.
 */
#include "cartas.h"

#include <cstdio>

#include "adorno.h"
#include "iconos.h"
#include "texto.h"

namespace assetgen {

namespace {

Metal metal_de(const std::string& suf) {
  if (suf == "e") return {hex("#fff0b8"), hex("#e3a93a"), hex("#5e3a0e")};
  if (suf == "a") return {hex("#fff8d8"), hex("#ffd75e"), hex("#7a4e04")};
  if (suf == "d") return {hex("#f4e8cc"), hex("#bfa57a"), hex("#463620")};
  // Any other suffix, "b" included, gets silver.
  return metal_plata();
}

// The gem of an Ideal, with its glyph (the palette's diamond, narrower than tall).
void gema_ideal(Lienzo& l, V2 c, float r, const Ideal& i) {
  Forma rombo;
  rombo.poligono({c + V2{0, -r}, c + V2{0.78f * r, 0}, c + V2{0, r}, c + V2{-0.78f * r, 0}}, 1.f);
  Forma aro;
  // This is a full diamond, not a ring. The gem is painted over its middle, leaving a metal rim 4
  // wide at the sides and 5 at the tips, so the metal has to go down first.
  aro.poligono({c + V2{0, -r - 5}, c + V2{0.78f * r + 4, 0}, c + V2{0, r + 5}, c + V2{-0.78f * r - 4, 0}}, 1.f);
  sombra_de(l, aro, 4, {0, 3}, 0.7f);
  pintar_metal(l, aro, metal_de("a"), 3, 5);
  l.pintar(rombo.limite().crecer(2), [&](V2 p) {
    float d = rombo.d(p);
    float t = clamp01((p.y - (c.y - r)) / (2 * r));
    Col col = mezcla(aclarar(i.color, 0.25f), oscurecer(i.color, 0.45f), t);
    // The extra light stops sharply at the middle line, which reads as a crease between two
    // facets.
    if (p.y < c.y) col = mezcla(col, aclarar(i.color, 0.4f), 0.25f);
    return col.con_a(cob(d));
  });
  Forma g = glifo_ideal(i.clave, c, r * 0.5f);
  l.pintar(g.limite().crecer(2), [&](V2 p) { return Col(1, 1, 1, cob(g.d(p)) * 0.92f); });
  // The highlight facet.
  Forma h;
  h.poligono({c + V2{0, -r * 0.85f}, c + V2{r * 0.22f, -r * 0.15f}, c + V2{-r * 0.3f, -r * 0.08f}});
  l.pintar(h.limite().crecer(2), [&](V2 p) { return Col(1, 1, 1, cob(h.d(p)) * 0.35f); });
}

// One word of rules text with its own style, so that a bold label and the plain text after it can
// wrap as a single paragraph.
struct Palabra {
  std::string t;
  bool negrita;
  Col color;
};

// Lays out the rules text of a card inside a box, shrinking the size until it fits.
void texto_reglas(Lienzo& l, const Carta& c, Caja caja, Col tinta, Col clave) {
  // The text is first split into words, then the whole layout is tried at each size from 23 down,
  // and nothing is painted until a size fits.
  std::vector<std::vector<Palabra>> parrafos;
  for (const Efecto& e : c.efectos) {
    std::vector<Palabra> p;
    std::string etiqueta = e.habilidad.empty() ? e.tipo : e.tipo + " · " + e.habilidad;
    std::size_t i = 0;
    while (i < etiqueta.size()) {
      std::size_t j = etiqueta.find(' ', i);
      if (j == std::string::npos) j = etiqueta.size();
      p.push_back({etiqueta.substr(i, j - i), true, clave});
      i = j + 1;
    }
    // The colon is joined to the last word of the label, so it can never wrap onto a line by
    // itself.
    p.back().t += ":";
    i = 0;
    const std::string& t = e.texto;
    while (i < t.size()) {
      std::size_t j = t.find(' ', i);
      if (j == std::string::npos) j = t.size();
      // Repeated spaces produce no empty words here; the layout adds its own spacing between
      // words.
      if (j > i) p.push_back({t.substr(i, j - i), false, tinta});
      i = j + 1;
    }
    parrafos.push_back(std::move(p));
  }
  if (parrafos.empty()) return;
  for (float tam = 23; tam >= 12; tam -= 1) {
    EstiloTexto n{Letra::TEXTO, tam, tinta};
    EstiloTexto b{Letra::NEGRITA, tam, clave};
    float alto_linea = tam * 1.22f;
    float espacio = ancho_texto(" ", n);
    struct Pos {
      const Palabra* p;
      float x, y;
    };
    // The entries point into parrafos, which must not change from here on.
    std::vector<Pos> pos;
    float y = 0;
    bool cabe = true;
    for (std::size_t k = 0; k < parrafos.size(); ++k) {
      float x = 0;
      for (const Palabra& w : parrafos[k]) {
        float aw = ancho_texto(w.t, w.negrita ? b : n);
        // The x > 0 test leaves a word wider than the box on the line it starts, instead of
        // putting an empty line before it.
        if (x > 0 && x + aw > caja.w()) {
          x = 0;
          y += alto_linea;
        }
        pos.push_back({&w, x, y});
        x += aw + espacio;
      }
      // A paragraph ends with a wider step than a line, except the last. At size 20 a line is
      // 24.4, so two one-line paragraphs take 32.94 + 24.4 = 57.34.
      y += alto_linea * (k + 1 < parrafos.size() ? 1.35f : 1.f);
    }
    // Size 12 is accepted even when the text is too tall, so a long text overflows the box rather
    // than vanishing.
    if (y > caja.h() && tam > 12) cabe = false;
    if (!cabe) continue;
    // Centres the block vertically; the 0.9 of the size goes from the top of the first line down
    // to its baseline.
    float oy = caja.y0 + (caja.h() - y) / 2 + tam * 0.9f;
    for (const Pos& p : pos) {
      EstiloTexto e = p.p->negrita ? b : n;
      e.color = p.p->color;
      pintar_texto(l, {caja.x0 + p.x, oy + p.y}, p.p->t, e);
    }
    return;
  }
}

std::string tipo_linea(const Carta& c, const std::string& suf) {
  // The suffix matters only when the card is neither Adalid nor Dominio.
  std::string k = c.es_adalid() ? "ADALID" : c.es_dominio() ? "DOMINIO" : (suf == "e" ? "ÉLITE" : "BÁSICA");
  std::string l = k + "  ·  " + mayusculas(c.lugar);
  if (!c.es_dominio() && c.clase != "-" && !c.clase.empty()) l += "  ·  " + mayusculas(c.clase);
  return l;
}

void chispas_marco(Lienzo& l, Azar az, int n, Col col) {
  for (int i = 0; i < n; ++i) {
    V2 p{az.f(0, float(l.w())), az.f(0, float(l.h()))};
    // Only on the frame: never over the art or the rules text.
    bool en_arte = p.x > ARTE_X + 8 && p.x < ARTE_X + ARTE_W - 8 && p.y > ARTE_Y + 8 && p.y < ARTE_Y + ARTE_H - 8;
    bool en_texto = p.x > 40 && p.x < 560 && p.y > 620 && p.y < 790;
    if (en_arte || en_texto) {
      // Cancels the loop's increment, so n counts sparkles placed and not points tried. The canvas
      // must therefore have room outside both excluded areas, or the loop would not end.
      --i;
      continue;
    }
    float r = az.f(4, 10);
    l.iluminar(Caja(p.x - r * 2, p.y - r * 2, p.x + r * 2, p.y + r * 2), [&](V2 q) {
      V2 d = q - p;
      // The second factor makes the rays: on either axis the product is 0 and it clamps to 1,
      // while at half r along both axes it is 0.6 / 10.3, about 0.06. The first factor fades
      // everything out at 2 r.
      float star = clamp01(1 - len(d) / (r * 2)) * clamp01(0.6f / (std::fabs(d.x * d.y) / (r * r) * 40 + 0.3f));
      return col.con_a(star);
    });
  }
}

void filigrana(Forma& f, V2 esquina, float s, float sx, float sy) {
  // A scroll in a corner: two curling arcs and a leaf.
  V2 c1 = esquina + V2{sx * s * 0.9f, sy * s * 0.9f};
  // sx and sy are signs pointing from the corner into the window. The angle looks back from the
  // arc's centre to the corner: for 1, 1 it is -135 degrees, up and to the left.
  float a0 = std::atan2(-sy, -sx);
  f.arco(c1, s * 0.55f, s * 0.12f, a0 - 1.3f, a0 + 1.3f);
  f.arco(c1 + V2{sx * s * 0.5f, 0}, s * 0.3f, s * 0.1f, a0 - 0.4f, a0 + 2.2f);
  f.circulo(esquina + V2{sx * s * 0.35f, sy * s * 0.35f}, s * 0.16f);
}

}  // namespace

Arte pintar_arte(const Carta& c, const std::string& version) {
  Arte a;
  a.e = escena_de_carta(c, version);
  // These four versions show the art through a window, so only that window is rendered, one scene
  // unit across its width. Others fill the whole card.
  bool estandar = version == "b" || version == "e" || version == "a" || version == "d";
  if (estandar) {
    a.v.origen = {0, 0};
    a.v.esc = ARTE_W;
    a.l = pintar_escena(a.e, a.v, int(ARTE_W), int(std::ceil(ARTE_H)));
  } else {
    a.v.esc = CARTA_W / 1.04f;
    // The card's width covers 1.04 scene units starting at -0.02, which leaves an equal margin of
    // 0.02 on both sides.
    a.v.origen = {-0.02f, -0.1f};
    // Painted at three quarters of the card's size and grown to it: the illustration is soft
    // by nature, and the frame and the texts drawn over it stay sharp.
    Vista v3 = a.v;
    // Scale and canvas shrink by the same factor, so the framing is unchanged. a.v keeps the full
    // scale because it must match the enlarged canvas when ficha_de_arte looks up pixels through
    // it.
    v3.esc *= 0.75f;
    a.l = pintar_escena(a.e, v3, CARTA_W * 3 / 4, CARTA_H * 3 / 4).escalar(CARTA_W, CARTA_H);
  }
  return a;
}

Lienzo cara_de_carta(const Carta& c, const std::string& suf, int total, const Arte& a) {
  const float W = CARTA_W, H = CARTA_H, R = 27;
  Lienzo l(CARTA_W, CARTA_H);
  Metal m = metal_de(suf);
  const Ideal* i1 = c.ideales.size() > 0 ? ideal(c.ideales[0]) : nullptr;
  const Ideal* i2 = c.ideales.size() > 1 ? ideal(c.ideales[1]) : nullptr;
  Col fondo1 = i1 ? i1->color : hex("#b9a77e");
  // With one Ideal both ends of the blend are the same colour; with none, a neutral tan stands in
  // for both.
  Col fondo2 = i2 ? i2->color : fondo1;
  std::uint32_t sem = std::uint32_t(semilla(c.id + suf));
  bool rica = suf == "e" || suf == "a";

  // The card's body: the Ideal's colour, deep, with a woven pattern.
  Forma cuerpo = caja_redonda(Caja(0, 0, W, H), R);
  l.pintar([&](V2 p) {
    float d = cuerpo.d(p);
    if (d > 1) return Col(0, 0, 0, 0);
    // Under the art and the rules text nothing of the body shows.
    bool tapado =
        (p.x > ARTE_X + 12 && p.x < ARTE_X + ARTE_W - 12 && p.y > ARTE_Y + 12 && p.y < ARTE_Y + ARTE_H - 12) ||
        (p.x > 48 && p.x < 552 && p.y > 630 && p.y < 780);
    // A flat colour spares the pattern's noise where it would be hidden. The area is inset so that
    // the real body still lies under the soft edges of the art and the text box.
    if (tapado) return Col(0.05f, 0.05f, 0.05f, 1);
    float t = clamp01(p.x / W);
    Col base = mezcla(fondo1, fondo2, smooth(0.3f, 0.7f, t));
    float dib = 0.5f + 0.5f * std::sin(p.x * 0.09f + 3 * ruido(p.x * 0.004f, p.y * 0.004f, sem)) *
                           std::sin(p.y * 0.09f + 3 * ruido(p.y * 0.004f, p.x * 0.004f, sem + 1));
    Col col = mezcla(oscurecer(base, 0.62f), oscurecer(base, 0.35f), dib * 0.35f + 0.3f * (1 - p.y / H));
    return col.con_a(cob(d));
  });
  // Outer metal rim.
  pintar_metal(l, marco_de(Caja(0, 0, W, H), R, Caja(11, 11, W - 11, H - 11), R - 9), m, 5, sem);

  // The art, its bevelled window and its shadow.
  Caja ventana(ARTE_X, ARTE_Y, ARTE_X + ARTE_W, ARTE_Y + ARTE_H);
  const Lienzo& arte = a.l;
  Forma hueco = caja_redonda(ventana, 10);
  l.cada(ventana.crecer(1), [&](V2 p, Px& dst) {
    float k = cob(hueco.d(p));
    if (k <= 0) return;
    Col a = arte.muestra(p.x - ARTE_X, p.y - ARTE_Y);
    // Inner shadow along the window's edge.
    float sombra = clamp01(1 + hueco.d(p) / 14.f);
    // The shadow is strongest at the edge and gone 14 pixels in: at 7 pixels sombra is 0.5 and the
    // art keeps 1 - 0.45 * 0.25, about 89 %.
    a = a * (1 - 0.45f * sombra * sombra);
    Col out = mezcla(Col(dst.r, dst.g, dst.b), a, k);
    dst = {out.r, out.g, out.b, std::max(dst.a, k)};
  });
  // Painted after the art so that the metal borders its soft edge.
  pintar_metal(l, marco_de(ventana.crecer(6), 14, ventana, 10), m, 3, sem + 2);

  // Corner ornaments on the richer frames.
  if (rica) {
    Forma orn;
    filigrana(orn, {ARTE_X, ARTE_Y}, 40, 1, 1);
    filigrana(orn, {ARTE_X + ARTE_W, ARTE_Y}, 40, -1, 1);
    pintar_metal(l, orn, m, 2, sem + 3);
  }
  if (c.es_adalid()) {  // a crest above the window
    Forma cresta;
    cresta.poligono({{230, 30}, {300, -4}, {370, 30}, {340, 44}, {300, 30}, {260, 44}}, 3);
    pintar_metal(l, cresta, m, 3, sem + 4);
  }

  // Ideal gems on the top edge.
  std::vector<const Ideal*> ids;
  if (i1) ids.push_back(i1);
  if (i2) ids.push_back(i2);
  for (std::size_t k = 0; k < ids.size(); ++k) {
    // Spreads the gems evenly about the middle: a single one sits on it, and two sit 33 to its
    // left and right.
    float x = W / 2 + (float(k) - float(ids.size() - 1) / 2) * 66;
    gema_ideal(l, {x, c.es_adalid() ? 34.f : 40.f}, 27, *ids[k]);
  }

  // Name plate.
  Caja placa(22, 504, 578, 574);
  Forma fp = caja_redonda(placa, 16);
  sombra_de(l, fp, 7, {0, 5}, 0.65f);
  const Col PLACA_ARRIBA = mezcla(hex("#2a2440"), oscurecer(fondo1, 0.55f), 0.5f), PLACA_ABAJO = hex("#0d0c16");
  l.pintar(placa.crecer(2), [&](V2 p) {
    float d = fp.d(p);
    float t = clamp01((p.y - placa.y0) / placa.h());
    Col col = mezcla(PLACA_ARRIBA, PLACA_ABAJO, t);
    if (rica) {  // a foil sheen across the plate
      // A slanted bell curve: the centre starts 30 % along the plate and moves 1.5 right per pixel
      // down, from x 188.8 at the top to 293.8 at the foot. At 60 from the centre it is down to
      // about 37 %.
      float band = std::exp(-std::pow((p.x - placa.x0 - placa.w() * 0.3f - (p.y - placa.y0) * 1.5f) / 60.f, 2.f));
      col = col + mezcla(m.claro, fondo1, 0.3f) * (band * 0.22f);
    }
    return col.con_a(cob(d));
  });
  pintar_metal(l, marco_de(placa, 16, placa.crecer(-5), 12), m, 2.5f, sem + 5);

  EstiloTexto en{Letra::NUMERO, 40, paleta::CREMA, 3, Col(0.05f, 0.04f, 0.08f, 0.9f), 3};
  // The strength medallion overlaps the right of the plate, so names on cards that have one get
  // 406 of width instead of 496.
  float ancho_nombre = c.es_dominio() ? placa.w() - 60 : placa.w() - 150;
  en.tam = tam_que_cabe(c.nombre, en, ancho_nombre, 22);
  // Needs the fitted size set just above. The baseline goes a little below the plate's middle so
  // that the letters look centred.
  float base_nombre = placa.centro().y + ascenso(en) * 0.36f;
  if (c.es_dominio())
    pintar_centrado(l, W / 2, base_nombre, c.nombre, en);
  else
    pintar_texto(l, {placa.x0 + 28, base_nombre}, c.nombre, en);

  // Strength medallion where the card widget puts its own strength badge.
  if (!c.es_dominio()) {
    V2 mc{0.865f * W, 0.668f * H};
    float mr = 62;
    Forma aro;
    aro.circulo(mc, mr);
    aro.restar().circulo(mc, mr - 10).unir();
    Forma disco;
    disco.circulo(mc, mr + 2);
    sombra_de(l, disco, 8, {0, 5}, 0.7f);
    l.pintar(Caja(mc.x - mr, mc.y - mr, mc.x + mr, mc.y + mr), [&](V2 p) {
      // The disc reaches 53 while the ring's hole is 52, so the ring painted later covers the seam
      // and no gap shows.
      float d = len(p - mc) - (mr - 9);
      V2 q = (p - mc) / mr;
      Col col = mezcla(aclarar(fondo1, 0.2f), oscurecer(fondo2, 0.6f), clamp01(0.5f + q.y * 0.6f + q.x * 0.2f));
      col = col + Col(1, 1, 1) * (0.25f * std::exp(-len(q - V2{-0.3f, -0.35f}) * 4.f));
      return col.con_a(cob(d));
    });
    pintar_metal(l, aro, m, 4, sem + 6);
    if (rica)
      for (int k = 0; k < 8; ++k) {
        Forma pico;
        float a = float(k) * PI / 4 + PI / 8;
        // The base of each spike starts 2 inside the ring's outer edge, which hides the joint.
        pico.poligono({mc + polar(a - 0.12f, mr - 2), mc + polar(a, mr + 11), mc + polar(a + 0.12f, mr - 2)});
        pintar_metal(l, pico, m, 2, sem + 7);
      }
    std::string f = std::to_string(c.fuerza);
    // Two characters or more take a smaller size to stay inside the ring.
    EstiloTexto ef{Letra::NUMERO, f.size() > 1 ? 60.f : 72.f, Col(1, 1, 1), 4, Col(0.06f, 0.03f, 0.02f, 0.95f), 4};
    pintar_centrado(l, mc.x, mc.y + ascenso(ef) * 0.36f, f, ef);
  }

  // Type line and rules text.
  EstiloTexto et{Letra::NEGRITA, 17, mezcla(paleta::CREMA, m.claro, 0.3f), 0, {}, 0, 1.6f};
  std::string tl = tipo_linea(c, suf);
  if (c.es_dominio()) {
    pintar_centrado(l, W / 2, 603, tl, et);
  } else {
    // The line starts at the left here and is fitted to 400; a Dominio has no medallion beside it,
    // so its line can be centred at full size.
    et.tam = tam_que_cabe(tl, et, 400, 12);
    pintar_texto(l, {44, 603}, tl, et);
  }
  Caja caja_texto(36, 618, 564, 792);
  Forma ft = caja_redonda(caja_texto, 12);
  const Col PAPEL_ARRIBA = hex("#f3ead2"), PAPEL_ABAJO = hex("#d9ccaa");
  l.pintar(caja_texto.crecer(2), [&](V2 p) {
    float d = ft.d(p);
    float t = clamp01((p.y - caja_texto.y0) / caja_texto.h());
    Col col = mezcla(PAPEL_ARRIBA, PAPEL_ABAJO, t);
    col = mezcla(col, aclarar(fondo1, 0.6f), 0.12f);
    col = col * (0.95f + 0.05f * fbm(p.x * 0.05f, p.y * 0.05f, 2, sem + 9));
    return col.con_a(cob(d) * 0.96f);
  });
  pintar_metal(l, marco_de(caja_texto.crecer(3), 14, caja_texto, 12), m, 1.5f, sem + 10);
  // The box is inset by 16 on each side, leaving 496 by 142 for the text. Labels use the first
  // Ideal's k1 darkened by a quarter, or a brown when there is none.
  texto_reglas(l, c, caja_texto.crecer(-16), hex("#231d18"), oscurecer(i1 ? i1->k1 : hex("#9a6a1a"), 0.25f));

  // Footer: the set and the card's number.
  EstiloTexto epie{Letra::NEGRITA, 14, mezcla(m.claro, paleta::CREMA, 0.5f), 0, {}, 0, 1.2f};
  char num[32];
  // The padding is a minimum: card 7 of 120 prints 007/120, and a longer number is not cut.
  std::snprintf(num, sizeof num, "%03d/%03d", c.numero, total);
  pintar_texto(l, {40, 818}, "QUELMORA", epie);
  float wn = ancho_texto(num, epie);
  pintar_texto(l, {W - 40 - wn, 818}, num, epie);
  if (suf == "e" || suf == "a") {
    Forma est;
    std::vector<V2> v;
    for (int k = 0; k < 10; ++k) v.push_back(V2{W / 2, 812} + polar(-PI / 2 + float(k) * PI / 5, (k % 2) ? 4.f : 10.f));
    est.poligono(v);
    pintar_metal(l, est, metal_de("a"), 2, sem + 11);
  }
  // Sparkles go on after the frame and texts but before the corners are cut, so none can glow
  // outside the card.
  if (rica) chispas_marco(l, Azar(c.id + suf + "#brillo"), suf == "a" ? 14 : 9, aclarar(m.claro, 0.3f));
  // Keep only the card's rounded shape.
  l.cada([&](V2 p, Px& d) {
    float k = cob(cuerpo.d(p));
    // Pixels hold colour already multiplied by alpha, so all four channels scale together; scaling
    // alpha alone would leave bright fringes at the corners.
    d.r *= k, d.g *= k, d.b *= k, d.a *= k;
  });
  return l;
}

Lienzo arte_completo(const Carta& c, const Arte& a, const std::string& version, const std::string& nombre, int total) {
  const float W = CARTA_W, H = CARTA_H, R = 27;
  // Works on a copy, so the same Arte can still be used for the token.
  Lienzo l = a.l;
  bool firmada = version == "firmada";
  bool torre = version == "torre";
  Metal m = torre ? Metal{hex("#e8f0ff"), hex("#8fa8d8"), hex("#26324e")}
                  : (firmada ? Metal{hex("#fff6ff"), hex("#d8a8ff"), hex("#4a2a6a")} : metal_de("e"));
  std::uint32_t sem = std::uint32_t(semilla(c.id + version));
  pintar_metal(l, marco_de(Caja(0, 0, W, H), R, Caja(9, 9, W - 9, H - 9), R - 8), m, 4, sem);
  // The foot: a dark veil with the name.
  l.pintar(Caja(0, H - 190, W, H), [&](V2 p) { return Col(0.02f, 0.02f, 0.05f, smooth(H - 190, H - 70, p.y) * 0.8f); });
  EstiloTexto en{Letra::NUMERO, 42, paleta::CREMA, 3, Col(0, 0, 0, 0.9f), 3};
  // The name starts at 40 and is fitted to W - 200, to end before the strength ring, whose left
  // edge is at W - 128.
  en.tam = tam_que_cabe(c.nombre, en, W - 200, 22);
  pintar_texto(l, {40, H - 62}, c.nombre, en);
  EstiloTexto es{Letra::NEGRITA, 16, mezcla(m.claro, paleta::CREMA, 0.4f), 0, {}, 0, 1.4f};
  pintar_texto(l, {42, H - 32}, mayusculas(nombre), es);
  if (!c.es_dominio()) {
    std::string f = std::to_string(c.fuerza);
    V2 mc{W - 78, H - 78};
    Forma aro;
    aro.circulo(mc, 50);
    aro.restar().circulo(mc, 42).unir();
    l.pintar(Caja(mc.x - 44, mc.y - 44, mc.x + 44, mc.y + 44),
             [&](V2 p) { return Col(0.05f, 0.04f, 0.09f, cob(len(p - mc) - 43) * 0.85f); });
    pintar_metal(l, aro, m, 3, sem + 1);
    EstiloTexto ef{Letra::NUMERO, f.size() > 1 ? 48.f : 58.f, Col(1, 1, 1), 3, Col(0, 0, 0, 0.9f), 3};
    pintar_centrado(l, mc.x, mc.y + ascenso(ef) * 0.36f, f, ef);
  }
  char num[32];
  std::snprintf(num, sizeof num, "%03d/%03d", c.numero, total);
  EstiloTexto ep{Letra::NEGRITA, 13, Col(1, 1, 1, 0.6f), 0, {}, 0, 1.2f};
  pintar_texto(l, {W - 40 - ancho_texto(num, ep), 36}, num, ep);
  if (firmada) {
    // The signature: a quick flowing stroke in gold ink, with its flourish.
    Azar az(c.id + "#firma");
    Forma trazo;
    V2 p0{W * 0.52f, H * 0.6f};
    V2 prev = p0;
    for (int i = 1; i <= 28; ++i) {
      float t = float(i) / 28.f;
      // The wave's height falls from 22 to 11 while the line climbs 30, and a small random shift
      // of phase at each step makes it look handwritten.
      V2 q = p0 + V2{t * W * 0.36f, -std::sin(t * PI * 5.5f + az.f(0, 1)) * 22.f * (1 - t * 0.5f) - t * 30.f};
      // Each capsule starts where the last one ended, so the stroke has no breaks as it thins.
      trazo.capsula(prev, q, 2.6f - t * 1.2f, 2.6f - t * 1.4f);
      prev = q;
    }
    trazo.capsula(p0 + V2{-10, 26}, p0 + V2{W * 0.34f, 14}, 1.6f, 0.8f);
    const Col TINTA1 = hex("#fff2c0"), TINTA2 = hex("#e0a83a");
    l.pintar(trazo.limite().crecer(3),
             [&](V2 p) { return mezcla(TINTA1, TINTA2, clamp01((p.y - p0.y + 40) / 80)).con_a(cob(trazo.d(p))); });
    // The sparkles have their own seed, so changing the signature's random draws does not move
    // them.
    chispas_marco(l, Azar(c.id + "#firmada"), 16, hex("#ffe8ff"));
  }
  Forma cuerpo = caja_redonda(Caja(0, 0, W, H), R);
  l.cada([&](V2 p, Px& d) {
    float k = cob(cuerpo.d(p));
    d.r *= k, d.g *= k, d.b *= k, d.a *= k;
  });
  return l;
}

Lienzo ficha_de_arte(const Arte& a, const Lienzo& mascara) {
  const Escena& e = a.e;
  int L = mascara.w() > 0 ? mascara.w() : FICHA_L;
  // Frame the figure: head a little above the middle, the body below it.
  V2 foco = e.figura ? e.figura->cabeza : V2{0.5f, 0.45f};
  float r = e.figura ? e.figura->r_cabeza : 0.08f;
  // The crop is a square of 7.5 head radii, or 6 for a wide figure, within limits: a radius of
  // 0.08 gives 0.6 of a scene unit. An Adalid is framed closer, at 0.416 for the same head.
  float lado = std::clamp(r * (e.figura && e.figura->ancha ? 6.f : 7.5f), 0.32f, 0.75f);
  if (e.adalid) lado = std::clamp(r * 5.2f, 0.3f, 0.6f);
  // Puts the focus at the middle across and 34 % down, then converts the corner from scene units
  // to pixels of the painted art.
  V2 o = a.v.px(foco - V2{lado * 0.5f, lado * 0.34f});
  float k = lado * a.v.esc / float(L);  // source pixels per token pixel
  // Taken from the painted art (edge pixels stretch where the square leaves it), averaged over
  // each token pixel's footprint.
  Lienzo arte(L, L);
  // One to three samples per side: at k = 2, each token pixel averages 2 by 2 points. The cap
  // bounds the cost for large reductions.
  int n = std::clamp(int(std::ceil(k)), 1, 3);
  for (int y = 0; y < L; ++y)
    for (int x = 0; x < L; ++x) {
      // The mask only decides which pixels are worked out; its partial coverage is not applied
      // here. The width test also keeps an empty mask from being read, and a mask in use must be
      // at least as tall as it is wide.
      if (mascara.w() == L && mascara.at(x, y).a <= 0) continue;
      Px acc{};
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          float sx = o.x + (float(x) + (float(i) + 0.5f) / float(n)) * k,
                sy = o.y + (float(y) + (float(j) + 0.5f) / float(n)) * k;
          Col c = a.l.muestra(std::clamp(sx, 0.5f, float(a.l.w()) - 0.5f), std::clamp(sy, 0.5f, float(a.l.h()) - 0.5f));
          // Colours are weighted by alpha before averaging, so transparent samples do not tint the
          // result.
          acc.r += c.r * c.a, acc.g += c.g * c.a, acc.b += c.b * c.a, acc.a += c.a;
        }
      float q = 1.f / float(n * n);
      arte.at(x, y) = {acc.r * q, acc.g * q, acc.b * q, acc.a * q};
    }
  return arte;
}

Lienzo retrato(const Carta& c, int lado) {
  Escena e = escena_de_carta(c, c.sufijos().front());
  V2 foco = e.figura ? e.figura->cabeza : V2{0.5f, 0.4f};
  float r = e.figura ? e.figura->r_cabeza : 0.08f;
  float s = std::clamp(r * 6.5f, 0.2f, 0.8f);
  Vista v;
  // The scene is rendered anew at the portrait's scale instead of being enlarged from a card: a
  // head radius of 0.08 gives s = 0.52, and a side of 260 then means 500 pixels per scene unit.
  v.esc = float(lado) / s;
  v.origen = foco - V2{s * 0.5f, s * 0.45f};
  return pintar_escena(e, v, lado, lado);
}

}  // namespace assetgen
