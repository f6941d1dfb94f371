// The canvas every picture is painted on: premultiplied float RGBA, composited in place. Shapes
// come in as coverage functions evaluated at pixel centres (signed distances turned into
// antialiased coverage by `cob`), so everything drawn is smooth at any size.
#pragma once

#include <vector>

#include "base.h"
#include "platform/gfx/image.h"

namespace assetgen {

struct Caja {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Caja() = default;
  constexpr Caja(float a, float b, float c, float d) : x0(a), y0(b), x1(c), y1(d) {}
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
  V2 centro() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  Caja crecer(float m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
};

// Antialiased coverage of a signed distance (negative inside), `aa` pixels of soft edge.
inline float cob(float d, float aa = 1.f) {
  return clamp01(0.5f - d / aa);
}

// Premultiplied pixel.
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

class Lienzo {
 public:
  Lienzo() = default;
  Lienzo(int w, int h, Col fondo = Col(0, 0, 0, 0));

  int w() const { return w_; }
  int h() const { return h_; }
  Px& at(int x, int y) { return px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }
  const Px& at(int x, int y) const { return px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }
  // Straight colour of a pixel (clamped coordinates).
  Col color(int x, int y) const;
  // Bilinear sample at a point in pixel units (pixel centres at +0.5).
  Col muestra(float x, float y) const;

  // Source-over of a straight colour with coverage k (0..1) at one pixel.
  void sobre(int x, int y, Col c, float k) {
    float a = c.a * k;
    if (a <= 0) return;
    Px& p = at(x, y);
    float q = 1 - a;
    p.r = c.r * a + p.r * q;
    p.g = c.g * a + p.g * q;
    p.b = c.b * a + p.b * q;
    p.a = a + p.a * q;
  }
  // Additive light: adds colour times k, alpha grows by the light's strength.
  void sumar(int x, int y, Col c, float k) {
    if (k <= 0) return;
    Px& p = at(x, y);
    p.r += c.r * k;
    p.g += c.g * k;
    p.b += c.b * k;
    p.a = std::min(1.f, p.a + k * 0.5f * (c.r + c.g + c.b) / 3.f);
  }

  // For every pixel centre p inside the box: f(p) -> Col (its alpha is the coverage), drawn over.
  template <class F>
  void pintar(Caja c, F f) {
    aplicar(c, f, false);
  }
  template <class F>
  void pintar(F f) {
    pintar(Caja(0, 0, float(w_), float(h_)), f);
  }
  // Additive version: f(p) -> Col whose rgb is added times its alpha.
  template <class F>
  void iluminar(Caja c, F f) {
    aplicar(c, f, true);
  }
  template <class F>
  void iluminar(F f) {
    iluminar(Caja(0, 0, float(w_), float(h_)), f);
  }
  // Direct access: f(p, pixel&) for every pixel of the box.
  template <class F>
  void cada(Caja c, F f) {
    int x0, y0, x1, y1;
    recortar(c, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(V2{float(x) + 0.5f, float(y) + 0.5f}, at(x, y));
  }
  template <class F>
  void cada(F f) {
    cada(Caja(0, 0, float(w_), float(h_)), f);
  }

  // Like `pintar`, for a shape given by its distance function dist(p) (negative inside): blocks
  // of 8 x 8 pixels whose centre lies farther than `margen` (plus the block's half diagonal)
  // outside the shape are skipped; f(p, d) gives the colour where it is evaluated.
  template <class D, class F>
  void pintar_sdf(Caja c, float margen, D dist, F f, bool luz = false) {
    int x0, y0, x1, y1;
    recortar(c, x0, y0, x1, y1);
    const int B = 8;
    for (int by = y0; by < y1; by += B)
      for (int bx = x0; bx < x1; bx += B) {
        int ex = std::min(bx + B, x1), ey = std::min(by + B, y1);
        V2 centro{(float(bx) + float(ex)) * 0.5f, (float(by) + float(ey)) * 0.5f};
        if (dist(centro) > margen + 6.f) continue;
        for (int y = by; y < ey; ++y)
          for (int x = bx; x < ex; ++x) {
            V2 p{float(x) + 0.5f, float(y) + 0.5f};
            float d = dist(p);
            if (d > margen) continue;
            Col k = f(p, d);
            if (k.a <= 0) continue;
            if (luz)
              sumar(x, y, k, k.a);
            else
              sobre(x, y, k, 1.f);
          }
      }
  }

  // Gaussian-like blur (three box passes) of radius r pixels, alpha included.
  void desenfocar(float r);
  // Another canvas drawn over this one with its top-left at (x, y).
  void componer(const Lienzo& o, int x, int y, float opacidad = 1.f);
  // Another canvas added as light (premultiplied add).
  void sumar_lienzo(const Lienzo& o, int x, int y, float k = 1.f);
  // Multiplies every alpha (and premultiplied colour) by mask alpha of a same-size canvas.
  void enmascarar(const Lienzo& mascara);
  // Bright parts blurred and added back: the glow of lights and highlights.
  void resplandor(float umbral, float radio, float fuerza);
  // Darkens towards the edges: fuerza 0..1 at the corners.
  void vineta(float fuerza, float suavidad = 0.6f);
  // Faint deterministic grain, so that flat gradients look painted rather than printed.
  void grano(float fuerza, std::uint32_t sem);

  Lienzo recorte(int x, int y, int w, int h) const;
  // Area-averaging resize (good for the large reductions of thumbnails) or bilinear growth.
  Lienzo escalar(int w, int h) const;
  // 8-bit picture, with ordered dither so that gradients never band.
  platform::gfx::Image imagen() const;
  static Lienzo de_imagen(const platform::gfx::Image& img);

 private:
  template <class F>
  void aplicar(Caja c, F f, bool luz) {
    int x0, y0, x1, y1;
    recortar(c, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Col k = f(V2{float(x) + 0.5f, float(y) + 0.5f});
        if (k.a <= 0) continue;
        if (luz)
          sumar(x, y, k, k.a);
        else
          sobre(x, y, k, 1.f);
      }
  }
  // Calls f(destination, source) for every pixel of o placed with its top-left at (x, y).
  template <class F>
  void sobre_otro(const Lienzo& o, int x, int y, F f) {
    for (int j = 0; j < o.h_; ++j) {
      int yy = y + j;
      if (yy < 0 || yy >= h_) continue;
      for (int i = 0; i < o.w_; ++i) {
        int xx = x + i;
        if (xx >= 0 && xx < w_) f(at(xx, yy), o.at(i, j));
      }
    }
  }
  void recortar(Caja c, int& x0, int& y0, int& x1, int& y1) const {
    x0 = std::max(0, int(std::floor(c.x0)));
    y0 = std::max(0, int(std::floor(c.y0)));
    x1 = std::min(w_, int(std::ceil(c.x1)));
    y1 = std::min(h_, int(std::ceil(c.y1)));
  }
  int w_ = 0, h_ = 0;
  std::vector<Px> px_;
};

// Gradient through stops (t, colour) given as an initializer list, t sorted ascending.
struct Parada {
  float t;
  Col c;
};
Col rampa(const std::vector<Parada>& paradas, float t);

}  // namespace assetgen
