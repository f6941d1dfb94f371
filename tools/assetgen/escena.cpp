/*
 * Describes a scene from a card or a region, then paints it through a view. escena_de_carta
 * derives hour, palette, sun, horizon, particles and figure from the card's id and version;
 * pintar_escena paints them from back to front: sky, lightning, shafts, backdrop, figure,
 * particles. The painters share a Ctx holding the picture and a second canvas of additive light,
 * which is blurred and added after the last of them. Scenes use units with y pointing down, which
 * the view turns into pixels. Random choices come from streams seeded by the card, so the order of
 * the draws is part of the result.
 */
#include "escena.h"

#include <functional>

namespace assetgen {

namespace {

// Folds both halves of the 64-bit seed together so that the high bits count too. The number k
// gives a painter its own noise: the sky uses 0, the backdrop 2, the mist 4, the shafts 5, the
// water 9. For s = 1 and k = 2 the result is 1 + 15838 = 15839. Overflow wraps harmlessly, as the
// type is unsigned.
std::uint32_t s32(std::uint64_t s, std::uint32_t k = 0) {
  return std::uint32_t(s ^ (s >> 32)) + k * 7919u;
}

// ---- palettes ----

struct Base {
  // Hex colours, in the same order as the first six fields of Paleta, since paleta_de passes them
  // on by position.
  const char *cenit, *medio, *horizonte, *luz, *niebla, *sombra;
};
Base base_de(Hora h) {
  switch (h) {
    case Hora::ALBA:
      return {"#25325e", "#b86f8a", "#ffcf9e", "#ffe2b8", "#c99aa6", "#1c1a2e"};
    case Hora::DIA:
      return {"#2f6fc8", "#7fb6e8", "#e3efe8", "#fff4d6", "#a9c3d6", "#1f2a33"};
    case Hora::DORADA:
      return {"#40609e", "#d99a62", "#ffe0a0", "#ffd27a", "#c8a27a", "#2a1e1a"};
    case Hora::ATARDECER:
      return {"#21183f", "#b33c55", "#ffae47", "#ff9a4a", "#9a4a58", "#1a0f1c"};
    case Hora::NOCHE:
      return {"#04061a", "#12224c", "#36558a", "#c4d8ff", "#203258", "#05070f"};
    case Hora::TORMENTA:
      return {"#15171f", "#343c50", "#808aa0", "#e4ecff", "#4a5266", "#0b0c10"};
    case Hora::ECLIPSE:
      return {"#0c0318", "#35124f", "#b8649a", "#ffc98a", "#4a2150", "#08030c"};
  }
  // Repeats the DIA colours for a value that has no case above. An hour added to the enum would
  // look like plain day until it gets its own row.
  return {"#2f6fc8", "#7fb6e8", "#e3efe8", "#fff4d6", "#a9c3d6", "#1f2a33"};
}

Col tinte_region(Region r) {
  switch (r) {
    case Region::HIELO:
      return hex("#9fd8ff");
    case Region::VOLCAN:
      return hex("#ff6a2a");
    case Region::DESIERTO:
      return hex("#ffc46a");
    case Region::SELVA:
      return hex("#7fd68a");
    case Region::MAR:
      return hex("#5ac8d8");
    case Region::RUINAS:
      return hex("#c8b06a");
    case Region::CIELOS:
      return hex("#bfe0ff");
    case Region::VALLE:
      return hex("#a8e07a");
    case Region::ALTIPLANO:
      return hex("#d8b88a");
    case Region::REINO:
      return hex("#ffd890");
  }
  // White stands in for a region without a case. The tint is mixed into the palette in small
  // shares, so the colours above can be far stronger than what shows in the picture.
  return {1, 1, 1, 1};
}

// ---- helpers ----

struct Ctx {
  // The scene, view and picture are references, so they must outlive the Ctx, and an assignment to
  // l replaces the caller's canvas. The light canvas belongs to the Ctx.
  const Escena& e;
  const Vista& v;
  Lienzo& l;
  Lienzo luz;  // additive light gathered and blurred at the end (glows)
  int w, h;
};

Forma a_px(const Forma& f, const Vista& v) {
  // Moves first, then scales, because the origin is in scene units. With origin 0.5 and scale 540,
  // x = 1 lands at pixel 270; scaling first would give 539.5.
  return f.movida(-v.origen).escalada(v.esc);
}

// Fills a silhouette with a colour, lit along the edge that faces the sun.
void silueta(Ctx& c, const Forma& fpx, Col relleno, Col borde, float ancho_borde, float fuerza_borde) {
  // Many scenes leave some of their layers without props, and an empty shape has no bounds to
  // paint in.
  if (fpx.vacia()) return;
  Caja b = fpx.limite().crecer(2);
  V2 sol = c.v.px(c.e.sol);
  c.l.pintar_sdf(
      b, 1.5f, [&](V2 p) { return fpx.d(p); },
      [&](V2 p, float d) {
        float k = cob(d);
        Col col = relleno;
        // The gradient is worked out near the edge alone, since deeper pixels get no edge light. A
        // strength of 0 skips it altogether, as the dark openings of the backdrop use it.
        if (fuerza_borde > 0 && d > -ancho_borde - 1) {
          V2 g;
          fpx.d_grad(p, g);
          // Distances are negative inside, so the gradient points outwards and its dot product
          // with the direction of the sun is positive on edges that face the light. The clamp to 0
          // leaves the far side plain.
          float hacia = std::max(0.f, dot(g, norm(sol - p)));
          // Fades from 1 at the edge to 0 at a depth of ancho_borde: with a width of 2.5, one
          // pixel in gives 0.6. The width must not be 0.
          float banda = clamp01(1 + d / ancho_borde);
          col = mezcla(col, borde, clamp01(banda * hacia * fuerza_borde));
        }
        return col.con_a(k * relleno.a);
      });
}

// A depth layer: everything below the height function, shaded from its edge downwards.
void capa(Ctx& c, const std::function<float(float)>& altura, Col arriba, Col abajo, Col borde, float fuerza_borde,
          float grosor_borde_px = 3.f) {
  // Works column by column, with one height for the column's edge, and fills down to the bottom of
  // the picture. A layer therefore covers whatever was painted below its edge, and layers have to
  // be painted from far to near.
  int w = c.w, h = c.h;
  float sol_y = c.v.px(c.e.sol).y;
  for (int x = 0; x < w; ++x) {
    float sx = c.v.escena({float(x) + 0.5f, 0}).x;
    float top = c.v.px({sx, altura(sx)}).y;
    // Slope: the edge catches more light where the ground tilts towards the sun.
    float dx = c.v.px({sx + 0.004f, altura(sx + 0.004f)}).y - top;
    float sol_x = c.v.px(c.e.sol).x;
    float cara = clamp01(0.5f + (sol_x > float(x) ? -dx : dx) * 0.15f);
    // Starts one row above the edge so that its partly covered pixels are painted. If the edge
    // lies below the picture the loop does not run, so a height function can switch a layer off by
    // returning a large y.
    int y0 = std::max(0, int(std::floor(top)) - 1);
    for (int y = y0; y < h; ++y) {
      float py = float(y) + 0.5f;
      float k = cob(top - py);
      if (k <= 0) continue;
      // Depth runs from 0 at the edge to 1 at the bottom of the picture; the floor of 1 avoids
      // dividing by zero when the edge sits on the last row. The power makes the colour change
      // sooner: a quarter of the way down gives about 0.38.
      float prof = clamp01((py - top) / std::max(1.f, float(h) - top));
      Col col = mezcla(arriba, abajo, std::pow(prof, 0.7f));
      float banda = clamp01(1 - (py - top) / grosor_borde_px);
      // Ground well above the sun gets no edge light. The factor is 0.6 at the sun's height, full
      // from 0.2 picture heights below it, and 0 from 0.3 above it.
      float alto_sol = clamp01((py - sol_y) / float(h) * 2 + 0.6f);
      col = mezcla(col, borde, banda * fuerza_borde * (0.4f + 0.6f * cara) * alto_sol);
      c.l.sobre(x, y, col, k * arriba.a);
    }
  }
}

// A soft glow of light (additive, gathered for the final bloom).
void brillo(Ctx& c, V2 p_px, float r_px, Col col, float fuerza) {
  // Written to the light canvas, so it shows when pintar_escena adds that canvas at the end, on
  // top of anything painted in the meantime. The falloff is squared: at half the radius a quarter
  // of the strength is left, and it reaches 0 at the border of the box. The radius must be above
  // 0.
  Caja b(p_px.x - r_px, p_px.y - r_px, p_px.x + r_px, p_px.y + r_px);
  c.luz.iluminar(b, [&](V2 p) {
    float d = len(p - p_px) / r_px;
    if (d >= 1) return Col(0, 0, 0, 0);
    float k = (1 - d) * (1 - d);
    return col.con_a(k * fuerza);
  });
}

// Glowing shape: a bright core painted and its glow gathered as light.
void emisivo(Ctx& c, const Forma& fpx, Col col, float resplandor_px) {
  if (fpx.vacia()) return;
  Caja b = fpx.limite().crecer(resplandor_px + 2);
  Col nucleo = aclarar(col, 0.4f);
  auto dist = [&](V2 p) { return fpx.d(p); };
  // The core whitens with depth and is at its lightest from 3 pixels in, so thin shapes keep more
  // of their own colour than thick ones.
  c.l.pintar_sdf(b, 1.f, dist, [&](V2, float d) { return mezcla(col, nucleo, clamp01(-d / 3.f)).con_a(cob(d)); });
  c.luz.pintar_sdf(
      b, resplandor_px, dist,
      [&](V2, float d) {
        // Constant inside, exponential outside. At the end of the glow's reach about 6% is left,
        // times 0.55, so the cut at the box is hard to see.
        float k = d <= 0 ? 1.f : std::exp(-d / (resplandor_px * 0.35f));
        return col.con_a(k * 0.55f);
      },
      true);
}

// ---- sky ----

// The sky's colour at a scene point: gradient, sun haze, clouds, stars and aurora.
Col color_cielo(const Escena& e, V2 s, bool con_estrellas) {
  const Paleta& p = e.pal;
  std::uint32_t sem = s32(e.sem);
  // The gradient spans the 0.95 units above the horizon: t is 0 at its top and 1 at the horizon,
  // and points beyond either end keep the end colour. The power 1.25 holds the zenith colour
  // longer, so t = 0.5 reads the ramp at about 0.42.
  float arriba = e.suelo - 0.95f;
  V2 sol = e.sol;
  bool noche = e.hora == Hora::NOCHE;
  float t = clamp01((s.y - arriba) / (e.suelo - arriba));
  Col col = rampa({{0, p.cenit}, {0.58f, p.medio}, {1, p.horizonte}}, std::pow(t, 1.25f));
  float d = len(s - sol);
  // Two falloffs are added: a wide haze and a tight glow around the disc. They sum to 0.68 at the
  // centre of the sun, and to 0.30 at night so that the moon does not wash out the dark sky.
  float halo = (noche ? 0.12f : 0.28f) * std::exp(-d * 3.5f) + (noche ? 0.18f : 0.4f) * std::exp(-d * 16.f);
  if (e.hora == Hora::ECLIPSE) halo *= 0.7f;
  col = col + p.luz * (halo * 0.9f * e.intensidad);
  // Clouds: stretched noise bands, lit on the side that faces the sun.
  float banda =
      e.nubes > 0 ? smooth(arriba + 0.1f, arriba + 0.35f, s.y) * (1 - smooth(e.suelo - 0.12f, e.suelo, s.y)) : 0.f;
  // Clouds fade in below the top of the sky and fade out in the last 0.12 units above the horizon.
  // Where the band is 0 the noise is skipped, which matters because this runs for each pixel.
  if (banda > 0) {
    float n = fbm(s.x * 2.6f + float(sem % 97), s.y * 8.5f, 4, sem);
    // More cloudiness lowers both thresholds, so more of the noise counts as cloud: at 0.2 the
    // cover grows between 0.43 and 0.67, at 0.9 between 0.01 and 0.39.
    float cubre = smooth(0.55f - e.nubes * 0.6f, 0.75f - e.nubes * 0.4f, n * 0.5f + 0.5f) * banda;
    if (cubre > 0) {
      // Samples the same noise a little towards the sun and lower down; the difference between the
      // samples acts as a slope and tells the lit side from the dark one. Seed and scale must
      // match the first sample, or the difference would mean nothing.
      float n2 = fbm(s.x * 2.6f + float(sem % 97) + (sol.x - s.x) * 0.05f, s.y * 8.5f + 0.08f, 3, sem);
      float lit = clamp01(0.5f + (n - n2) * 3.f);
      Col oscura = mezcla(p.medio, p.sombra, e.hora == Hora::TORMENTA ? 0.55f : 0.3f);
      Col clara = mezcla(p.horizonte, p.luz, 0.5f);
      Col nube = mezcla(oscura, clara, lit * (0.5f + 0.5f * std::exp(-d * 2.f)));
      col = mezcla(col, nube, cubre * 0.85f);
    }
  }
  if (con_estrellas && e.estrellas && t < 0.95f) {
    // Stars sit on a grid of 260 cells per scene unit. About 2.5% of the cells hold one, at a
    // hashed place within the cell, and the same hash gives its brightness: 0.9875 is half bright.
    // pintar_cielo repeats this arithmetic for large pictures, so the two must change together.
    float f = s.x * 260.f, g = s.y * 260.f;
    int ix = int(std::floor(f)), iy = int(std::floor(g));
    float hsh = hash01(ix, iy, sem + 3);
    if (hsh > 0.975f) {
      float cx = hash01(ix, iy, sem + 5), cy = hash01(ix, iy, sem + 7);
      float dd = len(V2{f - float(ix) - cx, g - float(iy) - cy});
      float brillo_ = (hsh - 0.975f) / 0.025f;
      col = col + Col(1, 1, 1) * (clamp01(1 - dd * 3.f) * brillo_ * (1 - t));
    }
  }
  if (e.aurora) {
    // The centre of the curtain wanders with x around 0.28 units below the top of the sky, and the
    // light falls off as a bell curve 0.09 wide above and below it.
    float centro = arriba + 0.28f + 0.08f * fbm(s.x * 1.5f, 1.7f, 3, sem + 11);
    float a =
        std::exp(-std::pow((s.y - centro) / 0.09f, 2.f)) * (0.55f + 0.45f * fbm(s.x * 7.f, s.y * 2.f, 3, sem + 13));
    if (a > 0.002f) {
      float cortina = 0.5f + 0.5f * std::sin(s.x * 40.f + fbm(s.x * 3, s.y, 2, sem) * 6);
      // Static so that the hex string is parsed once and not again for each pixel.
      static const Col VERDE_AURORA = hex("#5dffb0");
      // Green below the centre line, turning to the rim colour above it; the change is complete a
      // twelfth of a unit above the centre.
      Col ac = mezcla(VERDE_AURORA, p.borde, clamp01((centro - s.y) * 6 + 0.5f));
      col = col + ac * (a * (0.45f + 0.3f * cortina) * 0.8f);
    }
  }
  col.a = 1;
  return col;
}

void pintar_cielo(Ctx& c) {
  const Escena& e = c.e;
  const Paleta& p = e.pal;
  V2 sol = e.sol;
  // A 600 x 838 picture has 502800 pixels and takes the half-size path; a 240 x 335 one has 80400
  // and is painted directly, stars included.
  if (c.w * c.h > 200000) {
    // Large pictures: the sky (smooth by nature) at half size, the stars at full size.
    Vista v2 = c.v;
    // Halving the scale along with the canvas keeps the same stretch of scene in view. The origin
    // stays as it is because it is in scene units. Odd sizes round up so that no column or row is
    // lost.
    v2.esc *= 0.5f;
    Lienzo chico((c.w + 1) / 2, (c.h + 1) / 2);
    chico.cada([&](V2 px, Px& dst) {
      Col col = color_cielo(e, v2.escena(px), false);
      dst = {col.r, col.g, col.b, 1};
    });
    // Replaces the whole canvas, so the sky has to be the first thing painted.
    c.l = chico.escalar(c.w, c.h);
    if (e.estrellas) {
      Escena solo = e;
      c.l.cada([&](V2 px, Px& dst) {
        V2 s = c.v.escena(px);
        std::uint32_t sem = s32(e.sem);
        float arriba = e.suelo - 0.95f;
        float t = clamp01((s.y - arriba) / (e.suelo - arriba));
        if (t >= 0.95f) return;
        // Same grid, seeds and threshold as in color_cielo, here at full resolution: a star is a
        // fraction of a cell wide and would smear if enlarged with the sky. Different numbers here
        // would give large and small pictures of a scene different stars.
        float f = s.x * 260.f, g = s.y * 260.f;
        int ix = int(std::floor(f)), iy = int(std::floor(g));
        float hsh = hash01(ix, iy, sem + 3);
        if (hsh <= 0.975f) return;
        float cx = hash01(ix, iy, sem + 5), cy = hash01(ix, iy, sem + 7);
        float dd = len(V2{f - float(ix) - cx, g - float(iy) - cy});
        float k = clamp01(1 - dd * 3.f) * (hsh - 0.975f) / 0.025f * (1 - t);
        dst.r += k, dst.g += k, dst.b += k;
      });
      (void)solo;
    }
  } else {
    c.l.cada([&](V2 px, Px& dst) {
      Col col = color_cielo(e, c.v.escena(px), true);
      dst = {col.r, col.g, col.b, 1};
    });
  }
  // Sun or moon disc.
  V2 sp = c.v.px(sol);
  float rp = e.r_sol * c.v.esc;
  // The moon flag is tested before the hour, an eclipse gets a dark disc with a ring, and a storm
  // gets no disc at all. The sun's position still counts in a storm, since edges and shafts are
  // lit from it.
  if (e.luna) {
    Col cara = aclarar(p.luz, 0.3f);
    c.l.pintar(Caja(sp.x - rp - 2, sp.y - rp - 2, sp.x + rp + 2, sp.y + rp + 2), [&](V2 q) {
      float d = len(q - sp) - rp;
      float sombra = len(q - (sp + V2{rp * 0.45f, -rp * 0.2f})) - rp * 0.9f;
      // Despite its name, the offset disc is the lit part: outside it the alpha drops to 15%. The
      // offset goes right and up, so a dim crescent remains at the lower left.
      float k = cob(d) * (1 - cob(-sombra, 2.f) * 0.85f);
      float crater = 0.88f + 0.12f * fbm(q.x / rp * 2, q.y / rp * 2, 3, 77);
      return (cara * crater).con_a(k);
    });
    brillo(c, sp, rp * 5, p.luz, 0.35f);
  } else if (e.hora == Hora::ECLIPSE) {
    c.l.pintar(Caja(sp.x - rp * 1.6f, sp.y - rp * 1.6f, sp.x + rp * 1.6f, sp.y + rp * 1.6f), [&](V2 q) {
      float d = len(q - sp);
      // The ring is a bell curve centred on the edge of the disc. At the border of the box, 0.6
      // radii further out, its exponent is -25, so nothing visible is cut off.
      float anillo = std::exp(-std::pow((d - rp) / (rp * 0.12f), 2.f));
      Col col = mezcla(p.cenit, aclarar(p.luz, 0.5f), anillo);
      return col.con_a(std::max(cob(d - rp), anillo));
    });
    brillo(c, sp, rp * 4, p.borde, 0.7f);
  } else if (e.hora != Hora::TORMENTA) {
    Col disco = aclarar(p.luz, 0.65f);
    c.l.pintar(Caja(sp.x - rp - 2, sp.y - rp - 2, sp.x + rp + 2, sp.y + rp + 2),
               [&](V2 q) { return disco.con_a(cob(len(q - sp) - rp, 1.5f)); });
    brillo(c, sp, rp * 4, p.luz, 0.6f);
  }
}

// Light shafts fanning from the sun.
void pintar_rayos(Ctx& c, float fuerza) {
  V2 sp = c.v.px(c.e.sol);
  std::uint32_t sem = s32(c.e.sem, 5);
  float diag = float(c.w + c.h);
  c.l.iluminar([&](V2 p) {
    V2 d = p - sp;
    float r = len(d);
    float ang = std::atan2(d.y, d.x);
    float n = 0.5f + 0.5f * ruido(ang * 9.f, 0.5f, sem);
    // The sixth power turns smooth noise around the sun into a few narrow beams: 0.9 keeps about
    // 0.53, while 0.5 keeps 0.016. The last factor removes the beams next to the sun, where they
    // would crowd together.
    float haz = std::pow(n, 6.f) * std::exp(-r / (diag * 0.45f)) * smooth(0, diag * 0.05f, r);
    return c.e.pal.luz.con_a(haz * fuerza * 0.45f);
  });
}

void pintar_relampago(Ctx& c, Azar az) {
  V2 a = c.v.px({az.f(0.1f, 0.9f), c.e.suelo - 0.9f});
  V2 b = c.v.px({az.f(0.1f, 0.9f), c.e.suelo - az.f(0.05f, 0.2f)});
  // Built straight in pixels, as emisivo expects. The bolt goes down in ten steps, each joint
  // pushed sideways by up to 4% of the width, with thinner side branches leaving at joints 4 and
  // 7.
  Forma f;
  V2 prev = a;
  for (int i = 1; i <= 10; ++i) {
    float t = float(i) / 10.f;
    V2 q = lerp(a, b, t) + V2{az.f(-1, 1) * float(c.w) * 0.04f, 0};
    f.capsula(prev, q, 1.6f, 1.2f);
    if (i == 4 || i == 7) {
      V2 r = q + V2{az.f(-1, 1) * float(c.w) * 0.12f, float(c.h) * 0.1f};
      f.capsula(q, r, 1.f, 0.3f);
    }
    prev = q;
  }
  emisivo(c, f, hex("#e8f0ff"), float(c.w) * 0.05f);
}

// ---- region backdrops ----

using Altura = std::function<float(float)>;

Altura colinas(float base, float amp, float frec, std::uint32_t sem) {
  // Height functions return a scene y, so smaller means higher: base 0.66 and amplitude 0.12 give
  // 0.60 where the noise is 0. The values are captured by copy because the function lives on after
  // this call.
  return [=](float x) { return base - amp * (0.5f + 0.5f * fbm(x * frec, 0.37f, 4, sem)); };
}
Altura picos(float base, float amp, float frec, std::uint32_t sem) {
  return [=](float x) { return base - amp * fbm_cresta(x * frec, 1.3f, 5, sem); };
}
Altura dunas(float base, float amp, float frec, float fase) {
  return [=](float x) {
    float u = x * frec + fase;
    // The inner sine shifts the phase of the outer one, so the crests are unevenly spaced and
    // lean. The factor stays between 0.1 and 1, which keeps the dunes between base - amp and base
    // - 0.1 amp.
    return base - amp * (0.55f + 0.45f * std::sin(u + 1.6f * std::sin(u * 0.5f)));
  };
}

struct Capas {
  Col lejos, medio, cerca;  // fill colours by depth
  Col luz_borde;
};
Capas colores_capas(const Escena& e) {
  const Paleta& p = e.pal;
  Capas k;
  // Aerial perspective: the share of mist drops from 0.72 to 0.42 to 0.12 as the layers come
  // nearer, so far ground is pale and near ground is close to the shadow colour. The props of a
  // layer take its colour and merge with it.
  k.lejos = mezcla(p.sombra, p.niebla, 0.72f);
  k.medio = mezcla(p.sombra, p.niebla, 0.42f);
  k.cerca = mezcla(p.sombra, p.niebla, 0.12f);
  k.luz_borde = mezcla(p.luz, p.borde, 0.35f);
  return k;
}

// Props in scene units (y down, standing on `base`).
void torre(Forma& f, float x, float base, float ancho, float alto, bool cono) {
  // Boxes are given by centre and half size, so this centre puts the foot exactly on `base`. The
  // other props follow the same rule.
  f.caja({x, base - alto / 2}, {ancho / 2, alto / 2});
  if (cono)
    f.poligono({{x - ancho * 0.7f, base - alto}, {x, base - alto - ancho * 1.8f}, {x + ancho * 0.7f, base - alto}});
  else
    for (int i = 0; i < 3; ++i)
      f.caja({x - ancho * 0.33f + float(i) * ancho * 0.33f, base - alto - ancho * 0.12f},
             {ancho * 0.1f, ancho * 0.12f});
}
void castillo(Forma& f, float x, float base, float esc, Azar& az) {
  f.caja({x, base - 0.05f * esc}, {0.16f * esc, 0.05f * esc});
  // At least three towers, so the division by n - 1 below cannot be by zero. The one with index n
  // / 2 is made half as tall again, as the keep.
  int n = 3 + az.i(3);
  for (int i = 0; i < n; ++i) {
    float tx = x + (float(i) / float(n - 1) - 0.5f) * 0.32f * esc;
    float alto = esc * az.f(0.1f, 0.22f) * (i == n / 2 ? 1.5f : 1.f);
    torre(f, tx, base, 0.045f * esc, alto, az.si(0.7f));
    if (az.si(0.6f))
      f.poligono({{tx, base - alto - 0.09f * esc},
                  {tx + 0.05f * esc, base - alto - 0.075f * esc},
                  {tx, base - alto - 0.06f * esc}});
  }
}
void arboles(Forma& f, const Altura& alt, float x0, float x1, int n, float tam, Azar& az, bool pino) {
  for (int i = 0; i < n; ++i) {
    float x = az.f(x0, x1);
    // Sinks the foot slightly below the ground line so that no gap shows on a slope. The ground
    // comes in as a function, which is why isla can plant trees on its flat top with a constant
    // one.
    float b = alt(x) + 0.005f;
    float s = tam * az.f(0.6f, 1.3f);
    if (pino) {
      f.poligono({{x - s * 0.35f, b}, {x, b - s * 1.6f}, {x + s * 0.35f, b}});
    } else {
      f.capsula({x, b}, {x, b - s}, s * 0.08f, s * 0.06f);
      f.circulo({x, b - s * 1.05f}, s * 0.45f, s * 0.1f);
      f.circulo({x - s * 0.3f, b - s * 0.8f}, s * 0.32f, s * 0.1f);
      f.circulo({x + s * 0.3f, b - s * 0.85f}, s * 0.34f, s * 0.1f);
    }
  }
}
void isla(Forma& f, V2 c, float ancho, Azar& az) {
  std::vector<V2> p = {{c.x - ancho, c.y}, {c.x + ancho, c.y}};
  int n = 6;
  for (int i = 1; i < n; ++i) {
    float t = float(i) / float(n);
    // Goes along the underside from right to left, after the two points of the top edge were given
    // from left to right, so the outline closes without crossing itself. At t = 1/6 x is about
    // +0.63 widths from the centre, at 5/6 it is -0.5.
    p.push_back({c.x + ancho * (1 - 2 * t) * (1 - t * 0.3f),
                 c.y + ancho * (0.4f + 0.9f * std::sin(t * PI)) * az.f(0.7f, 1.1f)});
  }
  f.poligono(p, ancho * 0.05f);
  f.elipse({c.x, c.y}, {ancho * 1.02f, ancho * 0.12f});
  if (az.si(0.7f))
    torre(f, c.x + az.f(-0.4f, 0.4f) * ancho, c.y, ancho * 0.18f, ancho * az.f(0.4f, 0.9f), true);
  else
    arboles(
        f, [&](float) { return c.y; }, c.x - ancho * 0.7f, c.x + ancho * 0.7f, 3, ancho * 0.45f, az, true);
}
void columna(Forma& f, float x, float base, float ancho, float alto, bool rota, Azar& az) {
  f.caja({x, base - alto / 2}, {ancho / 2, alto / 2});
  f.caja({x, base - ancho * 0.15f}, {ancho * 0.7f, ancho * 0.15f});
  if (rota)
    f.poligono({{x - ancho / 2, base - alto},
                {x - ancho * 0.1f, base - alto - ancho * az.f(0.3f, 0.9f)},
                {x + ancho / 2, base - alto + ancho * 0.2f}});
  else
    f.caja({x, base - alto - ancho * 0.15f}, {ancho * 0.7f, ancho * 0.15f});
}
void zigurat(Forma& f, float x, float base, float ancho, int pisos) {
  for (int i = 0; i < pisos; ++i) {
    // Dividing by pisos + 1 keeps the top step from shrinking to nothing: four floors get widths
    // of 1, 0.8, 0.6 and 0.4 of the base.
    float w = ancho * (1 - float(i) / float(pisos + 1));
    float h = ancho * 0.12f;
    f.caja({x, base - h * (float(i) + 0.5f)}, {w / 2, h / 2});
  }
  f.caja({x, base - ancho * 0.12f * float(pisos) - ancho * 0.06f}, {ancho * 0.08f, ancho * 0.06f});
}
void cupula(Forma& f, float x, float base, float r, float alto_base) {
  f.caja({x, base - alto_base / 2}, {r, alto_base / 2});
  f.circulo({x, base - alto_base}, r);
  f.poligono({{x - r * 0.1f, base - alto_base - r * 0.9f},
              {x, base - alto_base - r * 1.6f},
              {x + r * 0.1f, base - alto_base - r * 0.9f}});
}
void minarete(Forma& f, float x, float base, float ancho, float alto) {
  f.caja({x, base - alto / 2}, {ancho / 2, alto / 2});
  f.circulo({x, base - alto}, ancho * 0.9f);
  f.poligono({{x - ancho * 0.2f, base - alto - ancho * 0.6f},
              {x, base - alto - ancho * 2.2f},
              {x + ancho * 0.2f, base - alto - ancho * 0.6f}});
}
void barco(Forma& f, float x, float base, float esc, Azar& az) {
  f.poligono({{x - 0.12f * esc, base - 0.03f * esc},
              {x + 0.14f * esc, base - 0.035f * esc},
              {x + 0.09f * esc, base + 0.012f * esc},
              {x - 0.09f * esc, base + 0.012f * esc}});
  int mastiles = 2 + az.i(2);
  for (int i = 0; i < mastiles; ++i) {
    // Centres the masts on the hull: two stand at -0.04 and 0.04, three at -0.08, 0 and 0.08,
    // times esc. The one with index mastiles / 2 is the tallest.
    float mx = x + (float(i) - float(mastiles - 1) / 2) * 0.08f * esc;
    float h = esc * (0.2f + (i == mastiles / 2 ? 0.05f : 0.f));
    f.capsula({mx, base - 0.03f * esc}, {mx, base - 0.03f * esc - h}, 0.004f * esc, 0.003f * esc);
    for (int k = 0; k < 2; ++k) {
      float y0 = base - 0.05f * esc - h * (0.45f * float(k) + 0.05f), y1 = y0 - h * 0.38f;
      f.poligono({{mx - 0.04f * esc, y0},
                  {mx + 0.045f * esc, y0 - 0.005f * esc},
                  {mx + 0.035f * esc, y1},
                  {mx - 0.033f * esc, y1 + 0.004f * esc}},
                 0.002f * esc);
    }
  }
}
void faro(Forma& f, Forma& luz, float x, float base, float alto) {
  f.poligono({{x - alto * 0.09f, base},
              {x - alto * 0.05f, base - alto},
              {x + alto * 0.05f, base - alto},
              {x + alto * 0.09f, base}});
  f.caja({x, base - alto - alto * 0.06f}, {alto * 0.07f, alto * 0.06f});
  f.poligono({{x - alto * 0.08f, base - alto - alto * 0.12f},
              {x, base - alto - alto * 0.25f},
              {x + alto * 0.08f, base - alto - alto * 0.12f}});
  // The lamp goes into a separate shape because lights are painted by emisivo and the tower by
  // silueta.
  luz.circulo({x, base - alto - alto * 0.06f}, alto * 0.035f);
}
void monolito(Forma& f, float x, float base, float ancho, float alto, float inclina) {
  // The lean is added to the top points alone, so the foot stays where it was placed.
  f.poligono({{x - ancho / 2, base},
              {x - ancho * 0.42f + inclina, base - alto},
              {x + ancho * 0.1f + inclina, base - alto - ancho * 0.3f},
              {x + ancho * 0.45f + inclina, base - alto * 0.95f},
              {x + ancho / 2, base}},
             ancho * 0.05f);
}
void campanario(Forma& f, Forma& trazo, float x, float base, float ancho, float alto) {
  f.caja({x, base - alto / 2}, {ancho / 2, alto / 2});
  f.poligono({{x - ancho * 0.62f, base - alto}, {x, base - alto - ancho * 1.6f}, {x + ancho * 0.62f, base - alto}});
  f.caja({x, base - alto * 0.45f}, {ancho * 0.65f, ancho * 0.06f});
  // The opening is added to its own shape, painted dark over the tower later on; inside `f` it
  // would vanish into the silhouette.
  trazo.caja({x, base - alto * 0.8f}, {ancho * 0.22f, ancho * 0.35f}, ancho * 0.2f);
}
void costillas(Forma& f, float x, float base, float esc, int n) {
  for (int i = 0; i < n; ++i) {
    float cx = x + (float(i) - float(n - 1) / 2) * 0.09f * esc;
    float h = esc * (0.3f - 0.04f * std::fabs(float(i) - float(n - 1) / 2));
    f.arco({cx + 0.06f * esc, base}, h * 0.55f, 0.018f * esc, PI, PI * 1.55f);
  }
  f.capsula({x - 0.3f * esc, base - 0.01f * esc}, {x + 0.3f * esc, base - 0.02f * esc}, 0.015f * esc, 0.012f * esc);
}
void mandibula(Forma& f, float x, float base, float esc) {
  f.arco({x, base - 0.02f * esc}, 0.32f * esc, 0.05f * esc, PI * 1.05f, PI * 1.95f);
  for (int i = 0; i < 9; ++i) {
    // Nine teeth from 1.12 to 1.8 PI, within the span of the jaw. With y down, these angles lie
    // above the centre. The roots sit at radius 0.3 and the tips at 0.21, so the teeth point
    // inwards.
    float a = PI * (1.12f + 0.085f * float(i));
    V2 p = V2{x, base - 0.02f * esc} + polar(a, 0.3f * esc);
    V2 q = V2{x, base - 0.02f * esc} + polar(a, 0.21f * esc);
    f.poligono({p + polar(a + PI / 2, 0.018f * esc), q, p - polar(a + PI / 2, 0.018f * esc)});
  }
}
void torii(Forma& f, float x, float base, float esc) {
  f.caja({x - 0.12f * esc, base - 0.15f * esc}, {0.012f * esc, 0.15f * esc});
  f.caja({x + 0.12f * esc, base - 0.15f * esc}, {0.012f * esc, 0.15f * esc});
  f.poligono({{x - 0.2f * esc, base - 0.31f * esc},
              {x + 0.2f * esc, base - 0.31f * esc},
              {x + 0.17f * esc, base - 0.285f * esc},
              {x - 0.17f * esc, base - 0.285f * esc}});
  f.caja({x, base - 0.25f * esc}, {0.15f * esc, 0.01f * esc});
}
void pagoda(Forma& f, float x, float base, float esc) {
  for (int i = 0; i < 4; ++i) {
    float w = esc * (0.16f - 0.03f * float(i));
    float y = base - esc * 0.07f * float(i);
    f.caja({x, y - esc * 0.03f}, {w * 0.55f, esc * 0.03f});
    f.poligono({{x - w, y - esc * 0.055f}, {x, y - esc * 0.09f}, {x + w, y - esc * 0.055f}});
  }
  f.capsula({x, base - esc * 0.3f}, {x, base - esc * 0.4f}, esc * 0.005f, esc * 0.002f);
}

// Works in two stages: the switch picks the three height functions and collects props without
// painting, then the layers are painted in one fixed order shared by all regions. `hito` selects a
// landmark, and -1 gives the region's generic scenery. A random draw added to a case shifts the
// later draws of that case, and so changes existing pictures.
void pintar_fondo_region(Ctx& c, Azar az) {
  const Escena& e = c.e;
  Capas k = colores_capas(e);
  std::uint32_t sem = s32(e.sem, 2);
  float g = e.suelo;
  Forma lejos, medio, cerca, luces, trazo;
  // All three must be set by each case: calling an empty std::function throws.
  Altura a_lejos, a_medio, a_cerca;
  bool agua = false;
  float nivel_agua = g;
  int hito = e.hito;
  switch (e.region) {
    case Region::REINO: {
      // The bases go down the picture from far to near (here -0.02, 0.08 and 0.2 from the
      // horizon), so that the farther layers remain visible above the nearer ones. The other
      // regions keep to the same pattern.
      a_lejos = colinas(g - 0.02f, 0.12f, 2.2f, sem);
      a_medio = colinas(g + 0.08f, 0.1f, 3.2f, sem + 1);
      a_cerca = colinas(g + 0.2f, 0.06f, 4.5f, sem + 2);
      float cx = az.f(0.15f, 0.85f);
      if (hito == 0) {  // the temple of light: a domed sanctuary and its beam
        cupula(lejos, 0.5f, a_lejos(0.5f) + 0.02f, 0.09f, 0.08f);
        for (float s : {-1.f, 1.f}) minarete(lejos, 0.5f + s * 0.17f, a_lejos(0.5f) + 0.02f, 0.025f, 0.2f);
        luces.caja({0.5f, g - 0.75f}, {0.012f, 0.55f});
      } else if (hito == 1) {  // banners of dawn on the hills
        for (int i = 0; i < 7; ++i) {
          float x = 0.08f + 0.14f * float(i) + az.f(-0.02f, 0.02f);
          float b = a_medio(x);
          float h = az.f(0.18f, 0.3f);
          medio.capsula({x, b}, {x, b - h}, 0.006f, 0.005f);
          // The third point is pulled 0.02 back from the fly edge, which cuts the swallowtail.
          medio.poligono({{x, b - h},
                          {x + 0.09f, b - h + 0.01f},
                          {x + 0.07f, b - h + 0.05f},
                          {x + 0.09f, b - h + 0.09f},
                          {x, b - h + 0.1f}},
                         0.004f);
        }
      } else {
        castillo(lejos, cx, a_lejos(cx) + 0.01f, az.f(0.7f, 1.1f), az);
      }
      arboles(medio, a_medio, -0.2f, 1.2f, 6, 0.07f, az, false);
      break;
    }
    case Region::CIELOS: {
      a_lejos = picos(g + 0.05f, 0.35f, 2.5f, sem);
      a_medio = [=](float x) { return g + 0.22f + 0.03f * std::sin(x * 9.f); };
      a_cerca = [=](float x) { return g + 0.32f + 0.04f * fbm(x * 4, 0, 3, sem); };
      if (hito == 0) {
        isla(medio, {0.5f, g - 0.15f}, 0.16f, az);
        pagoda(medio, 0.5f, g - 0.15f, 0.7f);
      } else if (hito == 1) {
        lejos.capsula({0.5f, g}, {0.5f, g - 0.55f}, 0.02f, 0.006f);
        for (int i = 0; i < 7; ++i) {
          float a = float(i) / 7.f * 2 * PI;
          // The circle is flattened to 0.3 by 0.06, so the ring of stones looks as if seen from a
          // low angle.
          monolito(medio, 0.5f + std::cos(a) * 0.3f, g - 0.25f + std::sin(a) * 0.06f, 0.04f, 0.12f, 0);
        }
      }
      for (int i = 0; i < 4; ++i)
        isla(i < 2 ? lejos : medio, {az.f(-0.05f, 1.05f), g - az.f(0.05f, 0.45f)}, az.f(0.05f, 0.12f), az);
      break;
    }
    case Region::SELVA: {
      a_lejos = colinas(g - 0.05f, 0.1f, 6.f, sem);
      a_medio = colinas(g + 0.1f, 0.05f, 5.f, sem + 1);
      a_cerca = colinas(g + 0.25f, 0.03f, 7.f, sem + 2);
      arboles(lejos, a_lejos, -0.2f, 1.2f, 14, 0.12f, az, false);
      int n = hito == 0 ? 3 : 5;
      for (int i = 0; i < n; ++i) {
        float x = az.f(-0.05f, 1.05f);
        float h = az.f(0.45f, 0.75f);
        medio.capsula({x, a_medio(x)}, {x + az.f(-0.03f, 0.03f), a_medio(x) - h}, 0.025f, 0.014f);
        for (int j = 0; j < 4; ++j)
          medio.circulo({x + az.f(-0.1f, 0.1f), a_medio(x) - h + az.f(-0.05f, 0.05f)}, az.f(0.06f, 0.11f), 0.02f);
      }
      if (hito == 0) {  // a temple grown into a giant tree
        float b = a_lejos(0.5f);
        zigurat(lejos, 0.5f, b + 0.02f, 0.35f, 4);
        medio.capsula({0.5f, b}, {0.5f, b - 0.5f}, 0.06f, 0.035f);
        for (int j = 0; j < 7; ++j)
          medio.circulo({0.5f + az.f(-0.2f, 0.2f), b - 0.5f + az.f(-0.08f, 0.08f)}, az.f(0.08f, 0.14f), 0.03f);
      } else if (hito == 1) {  // a gorge with a waterfall
        lejos.poligono({{0.0f, g + 0.1f}, {0.0f, g - 0.5f}, {0.38f, g - 0.45f}, {0.42f, g + 0.1f}});
        lejos.poligono({{0.62f, g + 0.1f}, {0.6f, g - 0.48f}, {1.0f, g - 0.52f}, {1.0f, g + 0.1f}});
        // The fall spans x from 0.44 to 0.58, within the gap that the two cliffs leave between
        // 0.42 and 0.6.
        luces.caja({0.51f, g - 0.2f}, {0.07f, 0.27f}, 0.02f);
      }
      break;
    }
    case Region::HIELO: {
      a_lejos = picos(g - 0.02f, 0.42f, 2.8f, sem);
      a_medio = picos(g + 0.12f, 0.16f, 4.5f, sem + 1);
      a_cerca = colinas(g + 0.26f, 0.05f, 3.f, sem + 2);
      for (int i = 0; i < 7; ++i) {
        float x = az.f(-0.05f, 1.05f);
        float b = a_medio(x) + 0.02f;
        float h = az.f(0.06f, 0.16f);
        medio.poligono({{x - h * 0.2f, b}, {x + az.f(-0.02f, 0.02f), b - h}, {x + h * 0.2f, b}});
      }
      if (hito == 0) {  // the ice palace
        float b = a_medio(0.5f) + 0.03f;
        for (int i = -3; i <= 3; ++i) {
          // Heights fall off from the middle spire: 0.42 at the centre down to 0.15 at the outer
          // two.
          float h = 0.42f - 0.09f * std::fabs(float(i));
          medio.poligono({{0.5f + float(i) * 0.05f - 0.03f, b},
                          {0.5f + float(i) * 0.05f, b - h},
                          {0.5f + float(i) * 0.05f + 0.03f, b}});
        }
      } else if (hito == 1) {  // frozen lake
        agua = true;
        nivel_agua = g + 0.16f;
      }
      break;
    }
    case Region::VOLCAN: {
      // With a landmark the crater is fixed at 0.72, clear of the laboratory, which takes up the
      // left half.
      float vx = hito >= 0 ? 0.72f : az.f(0.2f, 0.8f);
      a_lejos = [=](float x) {
        float d = std::fabs(x - vx);
        // The smaller y is the higher ground, so min() joins the cone to the plain. Without noise
        // the cone starts at g - 0.5 and drops 1.2 per unit, meeting the plain about 0.36 units
        // from the crater. The glow added below sits just under this summit, so the two heights
        // belong together.
        return std::min(g - 0.02f - 0.1f * (0.5f + 0.5f * fbm(x * 3, 0.2f, 3, sem)),
                        g - 0.5f + d * 1.2f + 0.03f * fbm(x * 9, 0, 3, sem));
      };
      a_medio = picos(g + 0.1f, 0.18f, 4.f, sem + 1);
      a_cerca = picos(g + 0.26f, 0.08f, 6.f, sem + 2);
      luces.elipse({vx, g - 0.495f}, {0.022f, 0.005f});
      if (hito == 0) {  // the laboratory: domes, chimneys and pipes
        float b = a_medio(0.35f) + 0.02f;
        cupula(medio, 0.3f, b, 0.07f, 0.05f);
        cupula(medio, 0.45f, b, 0.05f, 0.04f);
        for (int i = 0; i < 3; ++i) medio.caja({0.2f + 0.13f * float(i), b - 0.15f}, {0.012f, 0.15f});
        medio.capsula({0.2f, b - 0.12f}, {0.46f, b - 0.12f}, 0.008f, 0.008f);
        luces.circulo({0.3f, b - 0.07f}, 0.015f);
        luces.circulo({0.45f, b - 0.06f}, 0.012f);
      }
      break;
    }
    case Region::RUINAS: {
      a_lejos = colinas(g - 0.02f, 0.08f, 3.f, sem);
      a_medio = colinas(g + 0.1f, 0.04f, 4.f, sem + 1);
      a_cerca = colinas(g + 0.24f, 0.03f, 5.f, sem + 2);
      if (hito == 2) {  // a shrine gate with lanterns
        torii(medio, 0.5f, a_medio(0.5f) + 0.01f, 1.2f);
        for (float x : {0.25f, 0.75f}) {
          medio.capsula({x, a_medio(x)}, {x, a_medio(x) - 0.12f}, 0.008f, 0.006f);
          luces.circulo({x, a_medio(x) - 0.13f}, 0.016f);
        }
      } else {
        float zx = hito == 1 ? 0.5f : az.f(0.15f, 0.85f);
        zigurat(lejos, zx, a_lejos(zx) + 0.02f, hito == 1 ? 0.7f : az.f(0.3f, 0.5f), 5);
        if (hito == 1) luces.caja({zx, a_lejos(zx) - 0.4f}, {0.015f, 0.02f});
      }
      int n = hito == 0 ? 11 : 5;
      for (int i = 0; i < n; ++i) {
        // The custodians stand in an even row from 0.05 to 0.95, while columns are scattered at
        // random.
        float x = hito == 0 ? 0.05f + 0.09f * float(i) : az.f(0, 1);
        float b = a_medio(x) + 0.01f;
        if (hito == 0) {  // the custodians: rows of guardian statues
          float s = 0.06f + 0.02f * std::sin(float(i));
          medio.caja({x, b - s * 1.2f}, {s * 0.28f, s * 1.2f}, s * 0.1f);
          medio.circulo({x, b - s * 2.6f}, s * 0.3f);
          medio.caja({x, b - s * 0.1f}, {s * 0.45f, s * 0.1f});
        } else {
          columna(medio, x, b, 0.03f, az.f(0.12f, 0.3f), az.si(0.6f), az);
        }
      }
      if (hito < 0 && az.si(0.5f)) medio.arco({az.f(0.2f, 0.8f), a_medio(0.5f) + 0.02f}, 0.12f, 0.03f, PI, 2 * PI);
      break;
    }
    case Region::DESIERTO: {
      a_lejos = [=](float x) {
        float m = fbm(x * 2.f, 0.5f, 3, sem);
        // Noise above 0.1 switches to a tall step, which gives flat-topped mesas with steep sides:
        // full height from 0.15 on, flat ground below 0.05.
        return g - 0.03f - (m > 0.1f ? 0.18f : 0.02f) * smooth(0.05f, 0.15f, m) - 0.02f * fbm(x * 10, 0, 2, sem);
      };
      a_medio = dunas(g + 0.1f, 0.08f, 7.f, float(sem % 100));
      a_cerca = dunas(g + 0.25f, 0.07f, 5.f, float(sem % 37));
      if (hito == 1) {  // a gorge: towering walls
        lejos.poligono({{-0.1f, g + 0.1f}, {-0.1f, g - 0.7f}, {0.3f, g - 0.65f}, {0.36f, g + 0.1f}});
        lejos.poligono({{0.64f, g + 0.1f}, {0.7f, g - 0.62f}, {1.1f, g - 0.7f}, {1.1f, g + 0.1f}});
      } else {
        float cx = hito == 0 ? 0.5f : az.f(0.2f, 0.8f);
        float b = a_medio(cx) + 0.03f;
        int n = hito == 0 ? 7 : 3;
        for (int i = 0; i < n; ++i) {
          float x = cx + (float(i) - float(n - 1) / 2) * 0.09f;
          // Even places get a dome and odd ones a minaret, so a row of 7 begins and ends with a
          // dome: 4 domes and 3 minarets.
          if (i % 2)
            minarete(medio, x, b, 0.02f, az.f(0.15f, 0.25f));
          else
            cupula(medio, x, b, az.f(0.035f, 0.06f), az.f(0.03f, 0.07f));
        }
        if (hito == 0)  // market awnings
          for (int i = 0; i < 5; ++i) {
            float x = 0.15f + 0.17f * float(i);
            float bb = a_cerca(x) + 0.01f;
            cerca.poligono({{x - 0.06f, bb - 0.05f}, {x, bb - 0.09f}, {x + 0.06f, bb - 0.05f}});
            cerca.capsula({x - 0.05f, bb}, {x - 0.05f, bb - 0.05f}, 0.004f, 0.004f);
            cerca.capsula({x + 0.05f, bb}, {x + 0.05f, bb - 0.05f}, 0.004f, 0.004f);
          }
      }
      break;
    }
    case Region::MAR: {
      agua = true;
      nivel_agua = g;
      // Away from the headland the far ground lies just below the water level, where the water,
      // painted after it, covers it.
      a_lejos = [=](float x) { return x < 0.25f ? g - 0.25f + x * 0.4f + 0.03f * fbm(x * 8, 0, 3, sem) : g + 0.002f; };
      // A height of 2 is far below the view, so left of 0.78 the middle layer is not painted and
      // the sea stays open. Without it the layer would fill the picture from its edge downwards.
      a_medio = [=](float x) { return x > 0.78f ? g - 0.15f + (1 - x) * 0.2f + 0.04f * fbm(x * 8, 1, 3, sem) : 2.f; };
      a_cerca = [=](float x) { return g + 0.3f + 0.04f * fbm(x * 6, 0, 3, sem + 2); };
      float sx = hito == 1 ? 0.5f : az.f(0.3f, 0.7f);
      // Three boats at the docks, none for landmark 1, otherwise one or two. The first is larger,
      // stands lower and belongs to the middle props, which are painted after the water.
      int barcos = hito == 0 ? 3 : (hito == 1 ? 0 : 1 + az.i(2));
      for (int i = 0; i < barcos; ++i)
        barco(i == 0 ? medio : lejos, sx + float(i) * 0.18f - 0.1f, g + 0.02f + (i == 0 ? 0.04f : 0),
              i == 0 ? 0.9f : 0.5f, az);
      faro(medio, luces, 0.88f, g - 0.13f, 0.2f);
      if (hito == 0)  // the docks
        for (int i = 0; i < 6; ++i)
          medio.capsula({0.05f + 0.12f * float(i), g + 0.07f}, {0.05f + 0.12f * float(i), g + 0.01f}, 0.006f, 0.006f);
      if (hito == 0) medio.caja({0.35f, g + 0.03f}, {0.32f, 0.008f});
      break;
    }
    case Region::ALTIPLANO: {
      a_lejos = picos(g - 0.02f, 0.3f, 3.f, sem);
      a_medio = colinas(g + 0.08f, 0.07f, 3.f, sem + 1);
      a_cerca = colinas(g + 0.24f, 0.04f, 5.f, sem + 2);
      if (hito == 0) {
        campanario(medio, trazo, 0.5f, a_medio(0.5f) + 0.02f, 0.08f, 0.45f);
      } else if (hito == 1) {
        for (int i = 0; i < 9; ++i) {
          float x = 0.1f + 0.1f * float(i);
          float b = a_medio(x) + 0.02f;
          // Heights follow a sine instead of the random stream, so this row of stones has the same
          // outline in any scene.
          float h = 0.12f + 0.08f * std::sin(float(i) * 1.7f + 1);
          monolito(medio, x, b, 0.045f, h, 0);
          luces.caja({x, b - h * 0.6f}, {0.004f, h * 0.25f});
        }
      } else {
        int n = 2 + az.i(3);
        for (int i = 0; i < n; ++i) {
          float x = az.f(0, 1);
          monolito(medio, x, a_medio(x) + 0.02f, az.f(0.03f, 0.05f), az.f(0.1f, 0.2f), az.f(-0.02f, 0.02f));
        }
        if (az.si(0.4f)) campanario(lejos, trazo, az.f(0.2f, 0.8f), a_lejos(0.5f) + 0.1f, 0.04f, 0.22f);
      }
      break;
    }
    case Region::VALLE: {
      a_lejos = colinas(g - 0.06f, 0.16f, 2.f, sem);
      a_medio = colinas(g + 0.08f, 0.07f, 3.5f, sem + 1);
      a_cerca = colinas(g + 0.23f, 0.04f, 5.f, sem + 2);
      if (hito == 0) {
        mandibula(medio, 0.5f, a_medio(0.5f) + 0.04f, 1.0f);
      } else if (hito == 1) {
        agua = true;
        nivel_agua = g + 0.1f;
        luces.caja({0.72f, g - 0.12f}, {0.015f, 0.16f}, 0.01f);
      } else {
        float tx = az.f(0.1f, 0.9f);
        float b = a_lejos(tx);
        lejos.capsula({tx, b}, {tx, b - 0.25f}, 0.03f, 0.02f);
        for (int j = 0; j < 6; ++j)
          lejos.circulo({tx + az.f(-0.12f, 0.12f), b - 0.28f + az.f(-0.06f, 0.06f)}, az.f(0.06f, 0.1f), 0.03f);
        if (az.si(0.4f)) costillas(medio, az.f(0.2f, 0.8f), a_medio(0.5f) + 0.03f, 0.8f, 5);
      }
      arboles(medio, a_medio, -0.2f, 1.2f, 5, 0.06f, az, false);
      break;
    }
  }

  // Far layer, its props, the water, the middle layer, then the near ground.
  Col borde = k.luz_borde;
  // The order matters because a layer fills everything below its edge. Props come right after
  // their own ground, so that the next nearer layer hides their feet.
  capa(c, a_lejos, k.lejos, mezcla(k.lejos, k.medio, 0.5f), mezcla(k.lejos, borde, 0.6f), 0.5f * e.intensidad);
  silueta(c, a_px(lejos, c.v), k.lejos, mezcla(k.lejos, borde, 0.7f), 2.f, 0.5f);
  if (agua) {
    const Paleta& p = e.pal;
    V2 sp = c.v.px(e.sol);
    float top = c.v.px({0, nivel_agua}).y;
    std::uint32_t sw = s32(e.sem, 9);
    c.l.cada(Caja(0, top - 1, float(c.w), float(c.h)), [&](V2 px, Px& dst) {
      float k2 = cob(top - px.y);
      if (k2 <= 0) return;
      V2 s = c.v.escena(px);
      // Depth in the water: 0 at its far edge, 1 from 0.4 units nearer to the viewer. It drives
      // the colour, the size of the waves and the width of the reflection.
      float prof = clamp01((s.y - nivel_agua) / 0.4f);
      Col col = mezcla(mezcla(p.horizonte, p.medio, 0.4f), mezcla(p.sombra, p.medio, 0.35f), std::pow(prof, 0.6f));
      // The vertical frequency falls with depth, from about 467 at the far edge to 42 in the
      // foreground, so ripples look finer with distance.
      float ola = fbm(s.x * 30.f, s.y * 140.f / (0.3f + prof * 3.f), 3, sw);
      col = col * (0.92f + 0.1f * ola);
      // The sun's path on the water.
      float dx = std::fabs(px.x - sp.x) / (float(c.w) * (0.04f + prof * 0.25f));
      float camino = std::exp(-dx * dx) * smooth(0.25f, 0.8f, ola * 0.5f + 0.5f);
      col = col + p.luz * (camino * 0.7f);
      Col out = mezcla(Col(dst.r, dst.g, dst.b), col, k2);
      dst = {out.r, out.g, out.b, 1};
    });
  }
  capa(c, a_medio, k.medio, mezcla(k.medio, k.cerca, 0.6f), mezcla(k.medio, borde, 0.7f), 0.65f * e.intensidad);
  silueta(c, a_px(medio, c.v), k.medio, mezcla(k.medio, borde, 0.8f), 2.5f, 0.7f * e.intensidad);
  // Painted after the middle props so that openings read as dark holes in them, and with an edge
  // strength of 0 because a hole should not catch light.
  silueta(c, a_px(trazo, c.v), mezcla(k.medio, e.pal.sombra, 0.6f), k.medio, 1, 0);
  // Lights of far and middle props share one shape, painted once the middle layer is finished, so
  // that this layer cannot cover them.
  emisivo(c, a_px(luces, c.v), mezcla(e.pal.luz, e.pal.borde, 0.4f), float(c.w) * 0.04f);
  // A band of mist where the middle ground meets the near one.
  float mist_y = c.v.px({0, g + 0.16f}).y;
  std::uint32_t sm = s32(e.sem, 4);
  float banda = float(c.h) * 0.12f;
  // The mist is a bell curve around mist_y. The box ends 2.6 bands away, where about 0.1% is left,
  // so no line shows. It is painted before the near ground, which stays sharp in front of it.
  c.l.pintar(Caja(0, mist_y - banda * 2.6f, float(c.w), mist_y + banda * 2.6f), [&](V2 p) {
    float d = (p.y - mist_y) / banda;
    float a = std::exp(-d * d) * (0.35f + 0.25f * fbm(p.x / float(c.w) * 4, p.y / float(c.h) * 8, 3, sm));
    return e.pal.niebla.con_a(a * 0.55f);
  });
  capa(c, a_cerca, k.cerca, e.pal.sombra, mezcla(k.cerca, borde, 0.7f), 0.5f * e.intensidad, 2.f);
  silueta(c, a_px(cerca, c.v), k.cerca, mezcla(k.cerca, borde, 0.6f), 1.5f, 0.4f);
}

// ---- the figure ----

void pintar_figura(Ctx& c, const Figura& f) {
  const Escena& e = c.e;
  const Paleta& p = e.pal;
  V2 cab = c.v.px(f.cabeza);
  float rc = f.r_cabeza * c.v.esc;
  V2 sol = c.v.px(e.sol);
  // Strokes, folds and glows below are given as fractions of this height, so a figure looks alike
  // at any picture size. A head radius of 33 pixels gives 500.
  float escala = rc / 0.066f;  // about the figure's height in pixels
  // 500 gives a rim of 5.5 pixels. The minimum takes over below a height of about 145, where the
  // rim would otherwise get too thin to see on small pictures.
  float rim = std::max(1.6f, escala * 0.011f);
  std::uint32_t sem = s32(e.sem, 21);

  // Halo behind the head of an Adalid: a ring and slow rays.
  if (e.halo) {
    V2 hc = cab + V2{0, -rc * 0.2f};
    float R = rc * 2.4f;
    c.l.iluminar(Caja(hc.x - R * 2, hc.y - R * 2, hc.x + R * 2, hc.y + R * 2), [&](V2 q) {
      V2 d = q - hc;
      float r = len(d);
      float anillo = std::exp(-std::pow((r - R) / (R * 0.05f), 2.f));
      float ang = std::atan2(d.y, d.x);
      // The cosine of 12 times the angle peaks twelve times around the circle, and the tenth power
      // narrows the peaks into rays. The halo is painted before the figure, which therefore stands
      // in front of it.
      float rayo = std::pow(0.5f + 0.5f * std::cos(ang * 12.f), 10.f) * std::exp(-std::max(0.f, r - R * 0.5f) / R) *
                   smooth(R * 0.4f, R, r);
      float disco = std::exp(-r / (R * 0.5f)) * 0.3f;
      // The colour runs from the first Ideal's on the left to the second's on the right. With a
      // single Ideal both are the same and the halo is plain.
      return mezcla(p.borde, p.borde2, clamp01(0.5f + d.x / R)).con_a((anillo * 0.8f + rayo * 0.35f + disco) * 0.75f);
    });
  }
  // The light behind the figure, so that the silhouette stands out from the backdrop.
  brillo(c, cab + V2{0, rc * 4}, rc * 8.f, mezcla(p.luz, p.borde, 0.5f), 0.22f * e.intensidad);

  Col sombra = oscurecer(mezcla(p.sombra, p.niebla, 0.1f), 0.45f);
  Col piel = mezcla(sombra, p.borde2, 0.04f);
  // Cloth takes a third of its tone from the Ideals' colours, skin and steel a few percent, so the
  // clothes carry the card's colour while the figure remains a dark silhouette.
  Col tela = mezcla(sombra, mezcla(p.borde, p.borde2, 0.5f), 0.34f);
  Col acero = mezcla(sombra, p.luz, 0.07f);
  Col luz_llave = aclarar(p.luz, 0.25f);
  Col luz_ideal = aclarar(p.borde, 0.15f);

  // Silhouette shading: dark, lit only along its edges (the key light on the sun's side, the
  // Ideal's light on the other), with soft folds and a faint sheen on metal.
  auto sombrear = [&](const Forma& fs, Col tono, float espec, float pliegues, float aspereza) {
    if (fs.vacia()) return;
    Forma fp = a_px(fs, c.v);
    // Cloth and fur get ragged, painterly edges; metal stays crisp.
    float amp = aspereza * escala;
    // Noise is added to the distance later and can push the outline outwards by up to about `amp`.
    // The box, the distance and the painted margin are all widened by that amount; otherwise the
    // ragged edge would be cut straight.
    c.l.pintar_sdf(
        fp.limite().crecer(2 + amp), 1.2f + amp, [&](V2 q) { return fp.d(q) - amp; },
        [&](V2 q, float) {
          float d = fp.d(q);
          // The band in which a gradient is computed, since that costs two more distance
          // evaluations per pixel. It must hold at least 4 rims, because the sheen on metal ends
          // 3.7 rims deep and needs the gradient.
          float cerca = std::max(escala * 0.05f, rim * 4.f) + amp;
          V2 g{0, 0};
          if (d > -cerca) {
            float e2 = 0.75f;
            g = norm(V2{fp.d(q + V2{e2, 0}) - d, fp.d(q + V2{0, e2}) - d});
          }
          // Added after the gradient was taken, so that the light follows the smooth shape and not
          // the ragged edge. Dividing by escala ties the grain to the figure's size.
          if (amp > 0) d += amp * fbm(q.x / escala * 22.f, q.y / escala * 22.f, 2, sem + 3);
          if (d > 1.2f) return Col(0, 0, 0, 0);
          float dentro = std::max(0.f, -d);
          V2 ls = norm(sol - q);
          float hacia = dot(g, ls);
          // The noise varies about four times faster across than down, which stretches it into
          // hanging folds.
          float folds = pliegues > 0 ? (0.5f + 0.5f * fbm(q.x / escala * 9.f, q.y / escala * 2.2f, 2, sem)) : 0.5f;
          // With full folds the tone varies between 0.85 and 1.15; with none it is exactly 1, so
          // metal keeps an even colour.
          Col col = tono * (0.85f + 0.3f * folds * pliegues + 0.15f * (1 - pliegues));
          // A broad gentle light from the sun's side.
          float ancho = clamp01(1 - dentro / (escala * 0.05f));
          col = mezcla(col, mezcla(col, luz_llave, 0.3f), ancho * std::max(0.f, hacia) * 0.22f);
          // Full strength over the outer quarter of a rim, then fading to 0 at 1.25 rims deep.
          float banda = clamp01(1.25f - dentro / rim);
          col = mezcla(col, luz_llave, banda * std::max(0.f, hacia) * 0.95f * std::min(1.2f, e.intensidad));
          // The Ideal's light goes on edges turned away from the sun. The 0.1 leaves a gap between
          // the two lights, so edges seen side-on stay dark.
          col = mezcla(col, luz_ideal, banda * std::max(0.f, -hacia - 0.1f) * 0.75f);
          if (espec > 0) {
            float s =
                std::pow(std::max(0.f, 1 - std::fabs(dentro - rim * 2.5f) / (rim * 1.2f)), 2.f) * std::max(0.f, hacia);
            col = col + luz_llave * (s * espec * 0.5f);
          }
          return col.con_a(cob(d));
        });
  };
  // Painted from back to front: cape, body, cloth, metal, then dark lines and glowing parts. A
  // later piece covers an earlier one where they overlap.
  sombrear(f.capa, mezcla(tela, sombra, 0.25f), 0, 1, 0.012f);
  sombrear(f.cuerpo, piel, 0, 0.3f, f.ancha ? 0.004f : 0.003f);
  sombrear(f.tela, tela, 0, 1, 0.007f);
  sombrear(f.metal, acero, 1, 0, 0);
  if (!f.trazo.vacia()) {
    Forma tr = a_px(f.trazo, c.v);
    Col oscuro = oscurecer(sombra, 0.5f);
    c.l.pintar_sdf(
        tr.limite().crecer(2), 1.2f, [&](V2 q) { return tr.d(q); },
        [&](V2, float d) { return oscuro.con_a(cob(d) * 0.8f); });
  }
  emisivo(c, a_px(f.emisivo, c.v), saturar(p.borde, 1.2f), escala * 0.04f);
  for (const Destello& d : f.destellos) {
    // Tone 1 takes the light of the scene and 2 the second Ideal's colour; any other value falls
    // back to the first Ideal's rim colour.
    Col col = d.tono == 1 ? aclarar(p.luz, 0.5f) : (d.tono == 2 ? p.borde2 : p.borde);
    brillo(c, c.v.px(d.p), d.r * c.v.esc, col, 0.26f * d.fuerza * e.intensidad);
  }
}

// ---- atmosphere ----

void pintar_particulas(Ctx& c, Azar az) {
  const Escena& e = c.e;
  if (e.part == Particulas::NINGUNA) return;
  // As many particles as a card's art holds, a few more on larger pictures.
  float area = float(c.w * c.h);
  // Grows with the area up to 300000 pixels and with its square root beyond that. At intensity 1,
  // 540 x 482 gives 100 particles and 600 x 838 gives 149, so big pictures do not get crowded.
  int n = int(std::min(area, 300000.f) / 2600.f * std::sqrt(std::max(1.f, area / 300000.f)) * e.intensidad);
  if (e.part == Particulas::NIEVE) n *= 2;
  for (int i = 0; i < n; ++i) {
    V2 p{az.f(0, float(c.w)), az.f(0, float(c.h))};
    // A random nearness that scales both the size and the opacity, so that small particles are
    // also faint and look farther off.
    float prof = az.f(0.2f, 1.f);
    float r = float(c.w) / 540.f * prof;
    switch (e.part) {
      case Particulas::BRASAS:
      case Particulas::CHISPAS: {
        Col col = e.part == Particulas::BRASAS ? mezcla(hex("#ff8a2a"), e.pal.borde, 0.3f) : aclarar(e.pal.borde, 0.4f);
        float rr = r * az.f(1.f, 2.6f);
        c.l.iluminar(Caja(p.x - rr * 4, p.y - rr * 4, p.x + rr * 4, p.y + rr * 4),
                     [&](V2 q) { return col.con_a(std::exp(-len(q - p) / rr) * prof * 0.9f); });
        break;
      }
      case Particulas::LUCIERNAGAS:
      case Particulas::RUNAS: {
        Col col = aclarar(e.pal.borde, 0.3f);
        // The glow goes to the light canvas and is blurred at the end; the small core is painted
        // on the picture and stays sharp.
        brillo(c, p, r * 10, col, 0.5f * prof);
        c.l.pintar(Caja(p.x - r * 2, p.y - r * 2, p.x + r * 2, p.y + r * 2),
                   [&](V2 q) { return aclarar(col, 0.6f).con_a(cob(len(q - p) - r * 1.2f) * prof); });
        break;
      }
      case Particulas::NIEVE:
      case Particulas::POLVO:
      case Particulas::BURBUJAS: {
        Col col = e.part == Particulas::NIEVE
                      ? Col(1, 1, 1)
                      : (e.part == Particulas::POLVO ? aclarar(e.pal.luz, 0.2f) : aclarar(e.pal.horizonte, 0.5f));
        float rr = r * az.f(0.8f, 2.2f);
        c.l.pintar(Caja(p.x - rr - 2, p.y - rr - 2, p.x + rr + 2, p.y + rr + 2), [&](V2 q) {
          float d = len(q - p) - rr;
          // For bubbles the absolute distance leaves just an outline about 1.2 pixels thick; snow
          // and dust are filled discs with a softer edge.
          float a = e.part == Particulas::BURBUJAS ? cob(std::fabs(d) - 0.6f) : cob(d, 1.5f);
          return col.con_a(a * 0.7f * prof);
        });
        break;
      }
      case Particulas::HOJAS:
      case Particulas::PETALOS: {
        Col col = e.part == Particulas::HOJAS ? mezcla(e.pal.sombra, e.pal.borde, 0.5f)
                                              : mezcla(hex("#ffc0d8"), e.pal.luz, 0.3f);
        float ang = az.f(0, PI);
        float rr = r * az.f(3.f, 5.f);
        V2 d = polar(ang, rr);
        c.l.pintar(Caja(p.x - rr - 2, p.y - rr - 2, p.x + rr + 2, p.y + rr + 2), [&](V2 q) {
          // A thin capsule thickened by an amount that is largest in the middle and falls to 0 at
          // both ends, which gives the pointed shape of a leaf.
          float dd = sd_capsula(q, p - d, p + d, rr * 0.05f, rr * 0.05f) -
                     rr * 0.3f * (1 - std::fabs(dot(q - p, norm(d))) / rr);
          return col.con_a(cob(dd) * prof);
        });
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Colours are laid on in steps: the hour gives the base, the region tints it, then the first
// Ideal. Both Ideals may be null: without the first the rim colour comes from the light and the
// region, and without the second both rim colours are equal.
Paleta paleta_de(Hora h, const Ideal* i1, const Ideal* i2, Region r) {
  Base b = base_de(h);
  Paleta p{hex(b.cenit), hex(b.medio), hex(b.horizonte), hex(b.luz), hex(b.niebla), hex(b.sombra), {}, {}};
  Col t = tinte_region(r);
  // The nested mix leaves about 17.5% of the region's tint in the middle band, so the hour remains
  // recognisable.
  p.medio = mezcla(p.medio, mezcla(p.medio, t, 0.5f), 0.35f);
  p.niebla = mezcla(p.niebla, t, 0.12f);
  if (i1) {
    // The Ideal colours the sky's middle band and the light, and gives the rim light (more on the
    // grey skies of storms, which have little colour of their own).
    float k = h == Hora::TORMENTA ? 1.8f : 1.f;
    // In a storm the shares of the Ideal in the sky rise from 0.25, 0.22 and 0.18 to about 0.45,
    // 0.40 and 0.32. All stay below 1, which a larger k has to respect.
    p.cenit = mezcla(p.cenit, oscurecer(i1->k1, 0.55f), 0.25f * k);
    p.medio = mezcla(p.medio, i1->k1, 0.22f * k);
    p.horizonte = mezcla(p.horizonte, i1->k0, 0.18f * k);
    p.luz = mezcla(p.luz, i1->k0, 0.2f);
    p.niebla = mezcla(p.niebla, i1->k1, 0.12f);
    p.sombra = mezcla(p.sombra, i1->k2, 0.35f);
    p.borde = mezcla(i1->k0, i1->k1, 0.35f);
  } else {
    p.borde = mezcla(p.luz, t, 0.4f);
  }
  // Must come last, because without a second Ideal it copies the rim colour settled just above.
  p.borde2 = i2 ? mezcla(i2->k0, i2->k1, 0.35f) : p.borde;
  return p;
}

Escena escena_de_region(Region r, Hora h, std::uint64_t sem, int hito) {
  Escena e;
  Azar az(sem);
  e.region = r;
  e.hora = h;
  e.sem = sem;
  e.hito = hito;
  e.pal = paleta_de(h, nullptr, nullptr, r);
  // Measured upwards from the horizon, so the sun always starts above it. escena_de_carta draws
  // its own horizon and sun afterwards and overwrites both.
  e.sol = {az.f(0.2f, 0.8f), e.suelo - az.f(0.12f, 0.4f)};
  e.luna = h == Hora::NOCHE;
  e.estrellas = h == Hora::NOCHE || h == Hora::ECLIPSE;
  e.aurora = r == Region::HIELO && h == Hora::NOCHE;
  e.nubes = h == Hora::TORMENTA ? 0.9f : az.f(0.2f, 0.6f);
  e.r_sol = h == Hora::NOCHE ? 0.035f : 0.05f;
  // Regions without a line here keep the default particles of Escena. Night in a forest or valley
  // swaps leaves for fireflies.
  if (r == Region::HIELO) e.part = Particulas::NIEVE;
  if (r == Region::VOLCAN) e.part = Particulas::BRASAS;
  if (r == Region::SELVA || r == Region::VALLE) e.part = h == Hora::NOCHE ? Particulas::LUCIERNAGAS : Particulas::HOJAS;
  if (r == Region::DESIERTO) e.part = Particulas::POLVO;
  e.intensidad = 0.8f;
  return e;
}

Escena escena_de_carta(const Carta& c, const std::string& version) {
  // Ideals past the second are ignored. A missing or unknown name gives null, and the card then
  // gets the hours and colours meant for cards without an Ideal.
  const Ideal* i1 = c.ideales.size() > 0 ? ideal(c.ideales[0]) : nullptr;
  const Ideal* i2 = c.ideales.size() > 1 ? ideal(c.ideales[1]) : nullptr;
  Region r = region_de(c.lugar);
  bool elite = version == "e" || version == "firmada" || version == "torre";
  bool alterna = version != "b" && version != "e" && version != "a" && version != "d";
  // The "b", "e", "a" and "d" faces share the plain id as seed, so the basic and elite faces of a
  // card have the same horizon. Alternates add their version, as in "gorak:torre", and get a
  // composition of their own.
  std::string clave = c.id + (alterna ? ":" + version : "");
  Azar az(clave);
  Hora h = Hora::DIA;
  std::string ide = i1 ? i1->nombre : "";
  // A stream of its own, without the version in its seed: the draws for the hour do not disturb
  // the placement draws, and the basic hour of a card is stable.
  Azar hz(c.id + "#hora");
  if (ide == "Ímpetu")
    h = elite ? Hora::ATARDECER : (hz.si(0.5f) ? Hora::ALBA : Hora::DORADA);
  else if (ide == "Sabiduría")
    h = elite ? Hora::NOCHE : (hz.si(0.5f) ? Hora::DIA : Hora::ALBA);
  else if (ide == "Armonía")
    h = elite ? Hora::DORADA : (hz.si(0.6f) ? Hora::DIA : Hora::ALBA);
  else if (ide == "Audacia")
    h = elite ? Hora::TORMENTA : (hz.si(0.5f) ? Hora::DIA : Hora::DORADA);
  else if (ide == "Ambición")
    h = elite ? Hora::ECLIPSE : (hz.si(0.5f) ? Hora::ATARDECER : Hora::NOCHE);
  else
    h = hz.si(0.4f) ? Hora::DORADA : (hz.si(0.5f) ? Hora::DIA : Hora::ALBA);
  if (version == "alba") h = Hora::ALBA;
  if (version == "crepusculo") h = Hora::ATARDECER;
  // Turns the hour chosen above around, so it must run after that choice: a card set at night or
  // in an eclipse becomes golden, and any other becomes night.
  if (version == "alt" || version == "firmada")
    h = (h == Hora::NOCHE || h == Hora::ECLIPSE) ? Hora::DORADA : Hora::NOCHE;
  if (version == "torre") h = Hora::TORMENTA;

  Escena e = escena_de_region(r, h, semilla(clave), -1);
  // Replaces the palette made by escena_de_region, which knows nothing of the Ideals. The light
  // flags that follow are set again for the same reason: they depend on the card as well as on the
  // region.
  e.pal = paleta_de(h, i1, i2, r);
  e.elite = elite;
  e.adalid = c.es_adalid();
  e.intensidad = elite ? 1.25f : 1.f;
  if (c.es_adalid()) e.intensidad = 1.2f;
  e.estrellas = h == Hora::NOCHE || h == Hora::ECLIPSE;
  e.aurora = h == Hora::NOCHE && (ide == "Sabiduría" || r == Region::HIELO) && (elite || r == Region::HIELO);
  e.luna = h == Hora::NOCHE;
  e.rayos = elite || c.es_adalid() || h == Hora::DORADA;
  e.relampago = h == Hora::TORMENTA;
  // The sun and the horizon move with the card, so compositions differ.
  e.suelo = az.f(0.62f, 0.72f);
  // Placed relative to the horizon, so the horizon has to be drawn first. For a card with a figure
  // this is provisional: the position is set again once the head is known.
  e.sol = {az.f(0.12f, 0.88f), e.suelo - az.f(0.15f, 0.42f)};
  e.r_sol = (h == Hora::NOCHE ? 0.04f : 0.055f) * az.f(0.8f, 1.3f);
  // Elite faces take their particles from the Ideal, and keep the region's if the card has none.
  // Other faces follow the region, with bubbles at sea and petals in a valley by day.
  if (elite) {
    if (ide == "Ímpetu")
      e.part = Particulas::BRASAS;
    else if (ide == "Sabiduría")
      e.part = Particulas::RUNAS;
    else if (ide == "Armonía")
      e.part = Particulas::LUCIERNAGAS;
    else if (ide == "Audacia")
      e.part = Particulas::CHISPAS;
    else if (ide == "Ambición")
      e.part = Particulas::CHISPAS;
  } else if (r == Region::MAR) {
    e.part = Particulas::BURBUJAS;
  } else if (r == Region::VALLE && h != Hora::NOCHE) {
    e.part = Particulas::PETALOS;
  }
  if (c.es_dominio()) {
    static const char* HITOS[][2] = {{"templo_de_luminaria", "0"},
                                     {"estandartes_del_alba", "1"},
                                     {"yunhae", "0"},
                                     {"eolith", "1"},
                                     {"puerto_de_vorgath", "0"},
                                     {"bahia_de_thalessa", "1"},
                                     {"campanario_de_velmora", "0"},
                                     {"monolitos_de_aurion", "1"},
                                     {"orgathar", "0"},
                                     {"vaelzhar", "1"},
                                     {"gran_bazar_de_sahrazel", "0"},
                                     {"garganta_de_kharzun", "1"},
                                     {"fosa_de_los_mil_custodios", "0"},
                                     {"nhar_kuun", "1"},
                                     {"shenaru", "2"},
                                     {"mandibula_de_korthuul", "0"},
                                     {"verdalen", "1"},
                                     {"ilvareth", "0"},
                                     {"veyrhaal", "1"},
                                     {"cat_labs", "0"}};
    // The landmark is stored as a single digit character. An id that is not in the table stays at
    // -1 and gets 0 or 1 from the seed, so a new domain still shows a landmark, though not
    // necessarily the intended one.
    e.hito = -1;
    for (auto& hi : HITOS)
      if (c.id == hi[0]) e.hito = hi[1][0] - '0';
    if (e.hito < 0) e.hito = az.i(2);
    e.suelo = 0.66f;
    e.rayos = true;
    // Changing the hour alone would not change the colours, so the palette is rebuilt with it.
    // Passing no Ideals leaves the night to the region's tint.
    if (c.id == "veyrhaal") {
      e.hora = Hora::NOCHE;
      e.pal = paleta_de(Hora::NOCHE, nullptr, nullptr, r);
      e.luna = e.estrellas = e.aurora = true;
    }
    if (c.id == "bahia_de_thalessa") {
      e.hora = Hora::NOCHE;
      e.pal = paleta_de(Hora::NOCHE, nullptr, nullptr, r);
      e.luna = e.estrellas = true;
      e.sol = {0.5f, 0.3f};
    }
    // Domains are landscapes: they return before a figure is made, and pintar_escena then skips
    // that step.
    return e;
  }

  // The figure: placement, size and facing from the seed; Adalids larger and centred, with
  // their head where the face crop of their avatar expects it.
  Molde m = molde_de(c);
  // Seeded by the id without the version, so all versions of a card show the same figure. It comes
  // in its own units and is placed by colocar; `base` itself is not changed.
  Figura base = crear_figura(c, m, Azar(c.id + "#figura"));
  bool espejo = Azar(c.id + "#espejo").si(0.5f);
  float alto, x;
  if (c.es_adalid()) {
    // The face square of each leader, in pixels of the 600 x 838 card: left, top and side. A
    // leader not listed here gets the square centred on (300, 146) with a side of 192.
    static const struct {
      const char* id;
      float x, y, lado;
    } ROSTRO[] = {{"glaciar", 315, 105, 170},  {"gorak", 135, 60, 180},     {"leonhart", 265, 15, 200},
                  {"marglotar", 185, 45, 205}, {"pyroclast", 325, 45, 140}, {"rokar", 260, 110, 190},
                  {"solarion", 248, 55, 170},  {"thalyria", 238, 58, 150},  {"valkar", 103, 97, 150},
                  {"viperion", 160, 80, 220}};
    V2 cara{300, 146};
    float lado = 192;
    for (auto& ro : ROSTRO)
      if (c.id == ro.id) cara = {ro.x + ro.lado / 2, ro.y + ro.lado / 2}, lado = ro.lado;
    // The card's art window starts at (30, 38) and is 540 wide: scene units of the face.
    V2 cs{(cara.x - 30.f) / 540.f, (cara.y - 37.7f) / 540.f};
    // The head's radius is 14% of the side of the square (15% for broad figures), and the height
    // of the figure follows from it. For a side of 200 the radius is 200 / 540 x 0.14, about 0.052
    // units.
    float r_deseado = lado / 540.f * (base.ancha ? 0.15f : 0.14f);
    alto = r_deseado / base.r_cabeza;
    // Mirror only when it keeps the face inside the frame on the same side.
    espejo = false;
    // Solves for the standing point from the head: the head's offset, scaled to the final height,
    // is taken from the wanted position. This holds for an unmirrored figure, since mirroring
    // would flip the sideways offset.
    V2 cab = base.cabeza * alto;
    x = cs.x - cab.x;
    e.figura = colocar(base, {x, cs.y - cab.y}, alto, espejo);
    e.halo = true;
    // The sun goes a quarter unit from the face, towards the middle of the picture: a face at x =
    // 0.62 puts it at 0.37.
    e.sol = {cs.x + (cs.x < 0.5f ? 0.25f : -0.25f), cs.y + 0.05f};
    return e;
  }
  Azar pz(c.id + "#lugar");
  alto = base.ancha ? pz.f(0.55f, 0.72f) : pz.f(0.72f, 0.86f);
  x = pz.f(0.36f, 0.64f);
  // The feet stand below the horizon, on the nearer ground, and never lower than 0.95, so that
  // they stay in the window.
  float pie = std::min(0.95f, e.suelo + pz.f(0.16f, 0.26f));
  if (base.ancha) x += espejo ? 0.12f : -0.12f;
  bool completa = version != "b" && version != "e";
  if (completa) {
    // Alternate arts cover the whole card: the same figure closer and lower, standing in the
    // foreground, on the other side of the light.
    alto *= 1.3f;
    pie = std::min(1.2f, e.suelo + 0.42f);
    espejo = !espejo;
    if (base.ancha) x = 1 - x;
  }
  e.figura = colocar(base, {x, pie}, alto, espejo);
  // Keep the whole figure, weapons raised included, inside the art window.
  Caja caja{1e9f, 1e9f, -1e9f, -1e9f};
  // The box starts inside out, so the first piece that is not empty sets it. Flashes and dark
  // lines are left out of the measure.
  for (const Forma* fo : {&e.figura->capa, &e.figura->cuerpo, &e.figura->tela, &e.figura->metal, &e.figura->emisivo})
    if (!fo->vacia()) {
      Caja b = fo->limite();
      caja = {std::min(caja.x0, b.x0), std::min(caja.y0, b.y0), std::max(caja.x1, b.x1), std::max(caja.y1, b.y1)};
    }
  float margen = completa ? -0.04f : 0.05f;
  float k = 1;
  // Shrinking happens around the feet, so this ratio brings the top exactly to the margin: with
  // feet at 0.9, top at -0.05 and margin 0.05, k = 0.85 / 0.95, about 0.89. Alternates have a
  // negative margin and may reach slightly past the top.
  if (caja.y0 < margen) k = std::min(k, (pie - margen) / std::max(0.01f, pie - caja.y0));
  if (caja.w() > 0.94f) k = std::min(k, 0.94f / caja.w());
  if (k < 1) {
    alto *= k;
    // Placed again from `base` with the new height rather than by scaling the placed figure, so
    // corrections do not pile up.
    e.figura = colocar(base, {x, pie}, alto, espejo);
  }
  // Sideways the body alone counts: a weapon may leave the frame, the body should not. A left edge
  // at -0.03 moves the figure 0.05 to the right. If both sides stick out, the right one decides.
  Caja b2 = e.figura->cuerpo.limite();
  float dx = 0;
  if (b2.x0 < 0.02f) dx = 0.02f - b2.x0;
  if (b2.x1 > 0.98f) dx = 0.98f - b2.x1;
  if (dx != 0) e.figura = colocar(base, {x + dx, pie}, alto, espejo);
  // Put the sun behind the figure's shoulder so that it is lit from behind.
  V2 cab = e.figura->cabeza;
  // Uses the head of the final placement, so it must follow all the corrections above. The sun
  // stands 0.18 to one side, kept between 0.1 and 0.9, and at most 0.1 below the head.
  e.sol = {std::clamp(cab.x + (pz.si(0.5f) ? 0.18f : -0.18f), 0.1f, 0.9f), std::min(e.sol.y, cab.y + 0.1f)};
  return e;
}

Lienzo pintar_escena(const Escena& e, const Vista& v, int w, int h) {
  Lienzo l(w, h, Col(0, 0, 0, 1));
  // The Ctx refers to `l`, so the painters work directly on the canvas that is returned, while the
  // light canvas starts empty and is merged below.
  Ctx c{e, v, l, Lienzo(w, h), w, h};
  Azar az(e.sem);
  pintar_cielo(c);
  if (e.relampago) pintar_relampago(c, az.hijo("rayo"));
  if (e.rayos) pintar_rayos(c, e.adalid ? 1.2f : (e.elite ? 1.f : 0.6f));
  // Each painter receives a stream of its own by value, so a draw added to one of them does not
  // change what the next one paints.
  pintar_fondo_region(c, az.hijo("fondo"));
  if (e.figura) pintar_figura(c, *e.figura);
  pintar_particulas(c, az.hijo("part"));
  // Gathered light, bloomed and added; then the painter's finish.
  float rb = float(w) * 0.012f;
  // The order counts: the light is blurred and added first so that the bloom picks it up, the
  // vignette then darkens the corners of the finished light, and the grain comes last so that
  // nothing blurs it. Radii follow the width, which keeps the look the same at any size.
  c.luz.desenfocar(rb);
  l.sumar_lienzo(c.luz, 0, 0, 1.f);
  l.resplandor(0.9f, float(w) * 0.03f, 0.3f * e.intensidad);
  l.vineta(0.55f, 0.7f);
  l.grano(0.018f, s32(e.sem, 99));
  return l;
}

}  // namespace assetgen
