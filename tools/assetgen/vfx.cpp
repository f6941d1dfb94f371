/*
 * Draws an animated effect as a sheet of frames and writes it with a small JSON description.
 * Particles are given their start values once, and each frame then computes their positions
 * directly from its time, without stepping from the previous frame. Every frame is drawn in its
 * own canvas, rings and flashes first and particles on top, then faded at the rim and copied into
 * its cell. Random generators are seeded from text built on the Ideal's key, so seeds do not vary
 * between runs.
 */
#include "vfx.h"

#include "catalogo.h"
#include "formas.h"

namespace assetgen {

namespace {

// COLS * FILAS must equal CUADROS (8 * 5 = 40). The JSON text at the end of hoja_vfx repeats these
// figures as literals, so both have to change together.
constexpr int COLS = 8, FILAS = 5, CUADROS = 40, LADO = 256;

// Positions are in cell pixels, v in pixels per second, nace and vida in seconds. tono indexes the
// Ideal's three colours.
struct Particula {
  V2 p, v;
  float vida, nace, tam;
  int tono;  // 0 light, 1 main, 2 dark
};

// Soft dot (additive look, but with alpha so that the sheet plays with normal blending).
void punto(Lienzo& l, V2 c, float r, Col col, float a) {
  if (a <= 0.004f || r <= 0.2f) return;
  // At three radii the falloff is exp(-9), about 0.0001, so the edge of the box does not show.
  Caja b(c.x - r * 3, c.y - r * 3, c.x + r * 3, c.y + r * 3);
  l.pintar(b, [&](V2 q) {
    float d = len(q - c) / r;
    float k = std::exp(-d * d) * a;
    return mezcla(col, Col(1, 1, 1), std::exp(-d * d * 4) * 0.6f).con_a(k);
  });
}

void anillo(Lienzo& l, V2 c, float r, float grosor, Col col, float a) {
  if (a <= 0.004f) return;
  Caja b(c.x - r - grosor * 3, c.y - r - grosor * 3, c.x + r + grosor * 3, c.y + r + grosor * 3);
  l.pintar(b, [&](V2 q) {
    float d = (len(q - c) - r) / grosor;
    return col.con_a(std::exp(-d * d) * a);
  });
}

// The generator is taken by value, so the same seed always gives the same bolt. Inner joints are
// pushed sideways by up to 8% of the length, while the last one lands exactly on b.
void rayo(Lienzo& l, V2 a, V2 b, Azar az, Col col, float alfa, float grosor) {
  Forma f;
  V2 prev = a;
  for (int i = 1; i <= 8; ++i) {
    float t = float(i) / 8.f;
    V2 q = lerp(a, b, t);
    V2 d = norm(b - a);
    if (i < 8) q = q + V2{-d.y, d.x} * az.f(-1, 1) * len(b - a) * 0.08f;
    f.capsula(prev, q, grosor, grosor * 0.8f);
    prev = q;
  }
  Caja bb = f.limite().crecer(grosor * 6);
  l.pintar(bb, [&](V2 p) {
    float d = f.d(p);
    // Solid inside the bolt, then a glow that starts at 0.6 and fades with distance; at the box
    // margin of six widths it is down to about 0.03.
    float k = d < 0 ? 1.f : std::exp(-d / (grosor * 2.f)) * 0.6f;
    return mezcla(col, Col(1, 1, 1), d < 0 ? 0.7f : 0.f).con_a(k * alfa);
  });
}

}  // namespace

const std::vector<std::string>& MOMENTOS_VFX() {
  static const std::vector<std::string> v = {"entrada", "golpe", "muerte"};
  return v;
}

void hoja_vfx(Salida& s, const std::string& ruta_imagen, const std::string& ruta_json, const std::string& clave,
              const std::string& momento) {
  const Ideal* id = nullptr;
  for (const Ideal& i : IDEALES())
    if (i.clave == clave) id = &i;
  // An unknown key writes neither file.
  if (!id) return;
  Col k[3] = {id->k0, id->k1, id->k2};
  Azar az(clave + momento);
  // The particles of the whole effect, simulated once and drawn frame by frame.
  std::vector<Particula> ps;
  int n = momento == "golpe" ? 70 : 90;
  V2 c{LADO / 2.f, LADO / 2.f};
  // All particles draw from one generator in sequence, so adding, removing or reordering a draw
  // changes every particle after it.
  for (int i = 0; i < n; ++i) {
    Particula p;
    float a = az.f(0, 2 * PI);
    float vel = az.f(20, 120);
    p.nace = momento == "golpe" ? az.f(0, 0.1f) : az.f(0, 0.6f);
    p.vida = az.f(0.4f, 0.9f);
    p.tam = az.f(2, 6);
    p.tono = az.i(3) == 0 ? 0 : 1;
    if (momento == "entrada") {
      p.p = c + V2{az.f(-60, 60), az.f(30, 80)};
      p.v = V2{az.f(-20, 20), -vel};
      // Starts on a ring and heads inwards at 1.5 times its distance per second, reaching the
      // centre after about 0.67 s; longer-lived particles pass through it.
      if (clave == "ambicion") p.p = c + polar(a, az.f(80, 120)), p.v = (c - p.p) * 1.5f;
      if (clave == "armonia") p.v = rot(V2{vel * 0.6f, 0}, a) + V2{0, -30};
    } else if (momento == "golpe") {
      p.p = c;
      p.v = polar(a, vel * 2.2f);
    } else {
      p.p = c + V2{az.f(-50, 50), az.f(-60, 60)};
      p.v = clave == "sabiduria" ? polar(a, vel) + V2{0, 60} : V2{az.f(-20, 20), -vel * 0.6f};
    }
    ps.push_back(p);
  }
  Lienzo hoja(COLS * LADO, FILAS * LADO);
  for (int f = 0; f < CUADROS; ++f) {
    float t = float(f) / 30.f;
    // Runs from 0 to exactly 1 on frame 39, so whatever is scaled by 1 - u has vanished by the
    // last frame. t is in seconds, up to 1.3.
    float u = float(f) / float(CUADROS - 1);
    Lienzo l(LADO, LADO);
    // The shape of the moment: rings and flashes, then the particles over them.
    if (momento == "golpe") {
      float flash = std::exp(-t * 14);
      punto(l, c, 50 + 30 * u, k[0], flash);
      anillo(l, c, 20 + 92 * (1 - std::exp(-t * 8)), 6 * (1 - u) + 1, k[1], (1 - u) * 0.9f);
      // Seeded alike in every frame, so the ten rays keep their angles while they grow.
      Azar ar(clave + "rayos");
      for (int i = 0; i < 10; ++i) {
        float a = ar.f(0, 2 * PI);
        float l0 = 20 + 70 * (1 - std::exp(-t * 10)), l1 = l0 + 30 * (1 - u);
        // The frame number is part of the seed, so the bolt changes shape every frame and
        // flickers. With f below 40, i * 40 + f never repeats.
        if (clave == "audacia" && f < 10)
          rayo(l, c, c + polar(a, l1), Azar(clave + std::to_string(i * 40 + f)), k[0], 1 - u, 2.5f);
        else
          for (float d = l0; d < l1; d += 4) punto(l, c + polar(a, d), 3 * (1 - u) + 0.5f, k[0], (1 - u) * 0.5f);
      }
    } else if (momento == "entrada") {
      float crece = 1 - std::exp(-t * 5);
      if (clave == "sabiduria") {
        anillo(l, c, 80 * crece, 3, k[0], (1 - u) * 0.9f);
        anillo(l, c, 100 * crece, 2, k[1], (1 - u) * 0.7f);
        for (int i = 0; i < 7; ++i) punto(l, c + polar(float(i) * 2 * PI / 7 + t * 2, 90 * crece), 6, k[0], (1 - u));
      } else if (clave == "audacia" && f < 14) {
        for (int i = 0; i < 3; ++i)
          rayo(l, c + V2{float(i - 1) * 40, -130}, c + V2{float(i - 1) * 10, 60},
               Azar(clave + std::to_string(f * 3 + i)), k[0], 1 - u * 2, 3);
      } else if (clave == "ambicion") {
        // These rings close in on the centre instead of spreading, and the colour index alternates
        // 2, 1, 2.
        for (int i = 0; i < 3; ++i) anillo(l, c, 110 * (1 - crece) + float(i) * 14, 6, k[2 - i % 2], (1 - u) * 0.5f);
      } else {
        anillo(l, c + V2{0, 40}, 110 * crece, 8 * (1 - u) + 1, k[1], (1 - u) * 0.8f);
      }
      punto(l, c + V2{0, 30}, 70 * crece + 10, k[1], (1 - u) * 0.5f);
    } else {  // muerte
      punto(l, c, 70 * (1 - u) + 10, clave == "ambicion" ? k[2] : k[1], (1 - u) * 0.6f);
      if (clave == "sabiduria")
        for (int i = 0; i < 8; ++i) {
          // One seed per shard, the same in each frame, keeps its direction, size and spin steady;
          // only t and u move it.
          Azar ag(clave + "vid" + std::to_string(i));
          V2 p = c + polar(ag.f(0, 2 * PI), 30 + 120 * u) + V2{0, 80 * u * u};
          Forma shard;
          float sz = ag.f(6, 14) * (1 - u * 0.5f);
          shard.poligono({p + V2{0, -sz}, p + V2{sz * 0.5f, 0}, p + V2{0, sz}, p + V2{-sz * 0.5f, 0}});
          shard = shard.girada(t * ag.f(-6, 6), p);
          l.pintar(shard.limite().crecer(2),
                   [&](V2 q) { return aclarar(k[0], 0.3f).con_a(cob(shard.d(q)) * (1 - u)); });
        }
    }
    for (const Particula& p : ps) {
      float edad = (t - p.nace) / p.vida;
      if (edad < 0 || edad > 1) continue;
      float tt = t - p.nace;
      V2 pos = p.p + p.v * tt;
      // Exponential drag: speed decays as exp(-6t), so total travel approaches v / 6. The fastest,
      // at 264 pixels per second, covers at most 44.
      if (momento == "golpe") pos = p.p + p.v * (1 - std::exp(-tt * 6)) / 6.f;
      // Opacity rises from zero and returns to it over the particle's life, so none pops in or
      // out.
      float a = std::sin(PI * edad);
      punto(l, pos, p.tam * (1 - edad * 0.5f), k[p.tono], a * 0.9f);
    }
    // Everything fades out before the cell's edge, so that no frame shows a cut.
    l.cada([&](V2 q, Px& px) {
      float r = len(q - c) / (LADO * 0.5f);
      // With a half cell of 128 pixels, the fade runs from about 100 to 125 pixels from the
      // centre.
      float k2 = 1 - smooth(0.78f, 0.98f, r);
      px.r *= k2, px.g *= k2, px.b *= k2, px.a *= k2;
    });
    // Cells fill row by row: frame 13 goes to column 5, row 1, at pixel (1280, 256).
    hoja.componer(l, (f % COLS) * LADO, (f / COLS) * LADO);
  }
  s.imagen(ruta_imagen, hoja, 85);
  s.texto(ruta_json, "{\"cols\": 8, \"filas\": 5, \"cuadros\": 40, \"fps\": 30}\n");
}

}  // namespace assetgen
