/*
 * Does the pixel work behind the canvas: sampling, blurring, compositing, light effects, resizing
 * and conversion to and from 8-bit pictures. Pixels stay premultiplied throughout, so blurs and
 * resizes can average the four channels alike; color, muestra and imagen turn them back into
 * straight colour. While painting, added light may push a channel above 1 or above its alpha, and
 * imagen is where that is clamped. Wide blurs rely on escalar, and resplandor relies on the blur.
 */
#include "lienzo.h"

namespace assetgen {

Lienzo::Lienzo(int w, int h, Col fondo) : w_(std::max(0, w)), h_(std::max(0, h)) {
  Px p{fondo.r * fondo.a, fondo.g * fondo.a, fondo.b * fondo.a, fondo.a};
  px_.assign(std::size_t(w_) * std::size_t(h_), p);
}

Col Lienzo::color(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  const Px& p = at(x, y);
  if (p.a <= 1e-6f) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

Col Lienzo::muestra(float x, float y) const {
  // Pixel centres sit at +0.5, so the shift makes whole numbers fall on centres: x = 3.5 becomes
  // 3.0 and returns pixel 3 alone, while x = 4.0 becomes 3.5 and mixes pixels 3 and 4 in halves.
  x -= 0.5f;
  y -= 0.5f;
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  auto g = [&](int a, int b) {
    a = std::clamp(a, 0, w_ - 1);
    b = std::clamp(b, 0, h_ - 1);
    return at(a, b);
  };
  Px p00 = g(ix, iy), p10 = g(ix + 1, iy), p01 = g(ix, iy + 1), p11 = g(ix + 1, iy + 1);
  auto mix = [](float a, float b, float c, float d, float u, float v) { return lerp(lerp(a, b, u), lerp(c, d, u), v); };
  Px p{mix(p00.r, p10.r, p01.r, p11.r, fx, fy), mix(p00.g, p10.g, p01.g, p11.g, fx, fy),
       mix(p00.b, p10.b, p01.b, p11.b, fx, fy), mix(p00.a, p10.a, p01.a, p11.a, fx, fy)};
  if (p.a <= 1e-6f) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

namespace {
// One box pass of radius r along rows (horizontal) or columns, with edge clamping.
void caja_pasada(std::vector<Px>& v, int w, int h, int r, bool horizontal) {
  if (r <= 0) return;
  int n = horizontal ? w : h, lineas = horizontal ? h : w;
  // Results go to a separate row because the sliding window still has to subtract original values
  // from up to r places behind the one being written.
  std::vector<Px> linea(static_cast<std::size_t>(n));
  float inv = 1.f / float(2 * r + 1);
  for (int l = 0; l < lineas; ++l) {
    auto idx = [&](int i) {
      i = std::clamp(i, 0, n - 1);
      return horizontal ? std::size_t(l) * std::size_t(w) + std::size_t(i)
                        : std::size_t(i) * std::size_t(w) + std::size_t(l);
    };
    Px s{};
    for (int i = -r; i <= r; ++i) {
      const Px& p = v[idx(i)];
      s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
    }
    for (int i = 0; i < n; ++i) {
      linea[std::size_t(i)] = {s.r * inv, s.g * inv, s.b * inv, s.a * inv};
      const Px& entra = v[idx(i + r + 1)];
      const Px& sale = v[idx(i - r)];
      s.r += entra.r - sale.r, s.g += entra.g - sale.g, s.b += entra.b - sale.b, s.a += entra.a - sale.a;
    }
    for (int i = 0; i < n; ++i) v[idx(i)] = linea[std::size_t(i)];
  }
}
}  // namespace

void Lienzo::desenfocar(float r) {
  if (r < 0.5f || w_ <= 0 || h_ <= 0) return;
  // Wide blurs run on a reduced copy (a blur that wide has no detail a reduction would lose).
  if (r > 5 && w_ > 32 && h_ > 32) {
    // The radius shrinks with the copy: r = 50 on a large canvas gives k = 4 and a blur of 12.5,
    // which calls itself again with 6.25 and then 3.125, where the box passes take over.
    int k = r > 40 ? 4 : (r > 14 ? 3 : 2);
    Lienzo chico = escalar(std::max(1, w_ / k), std::max(1, h_ / k));
    chico.desenfocar(r / float(k));
    *this = chico.escalar(w_, h_);
    return;
  }
  // Three box passes of radius about r/sqrt(3) approach a gaussian of deviation r/2.
  int b = std::max(1, int(std::lround(r * 0.58f)));
  for (int k = 0; k < 3; ++k) {
    caja_pasada(px_, w_, h_, b, true);
    caja_pasada(px_, w_, h_, b, false);
  }
}

void Lienzo::componer(const Lienzo& o, int x, int y, float opacidad) {
  sobre_otro(o, x, y, [&](Px& d, const Px& s) {
    // The source is already premultiplied, so its colour is scaled by opacidad alone; multiplying
    // it by a would apply its alpha twice.
    float a = s.a * opacidad;
    if (a <= 0) return;
    float q = 1 - a;
    d.r = s.r * opacidad + d.r * q;
    d.g = s.g * opacidad + d.g * q;
    d.b = s.b * opacidad + d.b * q;
    d.a = a + d.a * q;
  });
}

void Lienzo::sumar_lienzo(const Lienzo& o, int x, int y, float k) {
  sobre_otro(o, x, y, [&](Px& d, const Px& s) {
    d.r += s.r * k, d.g += s.g * k, d.b += s.b * k;
    d.a = std::min(1.f, d.a + s.a * k);
  });
}

void Lienzo::enmascarar(const Lienzo& m) {
  int w = std::min(w_, m.w_), h = std::min(h_, m.h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      // Places the mask does not reach count as alpha 0, so a smaller mask erases what lies beyond
      // it.
      float a = (x < w && y < h) ? m.at(x, y).a : 0.f;
      Px& p = at(x, y);
      p.r *= a, p.g *= a, p.b *= a, p.a *= a;
    }
}

void Lienzo::resplandor(float umbral, float radio, float fuerza) {
  Lienzo brillo(w_, h_);
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Px& p = px_[i];
    float l = std::max({p.r, p.g, p.b});
    // The share of the pixel's light above umbral, applied alike to the three channels to keep the
    // hue: with umbral 0.6 and a brightest channel of 0.8, k is 0.2 / 0.8 = 0.25.
    float k = std::max(0.f, l - umbral) / std::max(1e-4f, l);
    // Alpha 0 keeps coverage out of the glow: the canvas's own alpha is unchanged, so glow that
    // falls on fully transparent pixels does not show in imagen.
    brillo.px_[i] = {p.r * k, p.g * k, p.b * k, 0};
  }
  brillo.desenfocar(radio);
  for (std::size_t i = 0; i < px_.size(); ++i) {
    px_[i].r += brillo.px_[i].r * fuerza;
    px_[i].g += brillo.px_[i].g * fuerza;
    px_[i].b += brillo.px_[i].b * fuerza;
  }
}

void Lienzo::vineta(float fuerza, float suavidad) {
  float cx = float(w_) / 2, cy = float(h_) / 2;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float dx = (float(x) + 0.5f - cx) / cx, dy = (float(y) + 0.5f - cy) / cy;
      // Scaled so that a corner is at 1 and the middle of an edge at about 0.71; with suavidad 0.6
      // the darkening starts at 0.4.
      float d = std::sqrt(dx * dx + dy * dy) / 1.4142f;
      float k = 1 - fuerza * smooth(1 - suavidad, 1.f, d);
      Px& p = at(x, y);
      p.r *= k, p.g *= k, p.b *= k;
    }
}

void Lienzo::grano(float fuerza, std::uint32_t sem) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float n = (hash01(x, y, sem) - 0.5f) * 2 * fuerza;
      Px& p = at(x, y);
      p.r = std::max(0.f, p.r + n * p.a);
      p.g = std::max(0.f, p.g + n * p.a);
      p.b = std::max(0.f, p.b + n * p.a);
    }
}

Lienzo Lienzo::recorte(int x, int y, int w, int h) const {
  Lienzo r(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sx = x + i, sy = y + j;
      if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) r.at(i, j) = at(sx, sy);
    }
  return r;
}

Lienzo Lienzo::escalar(int w, int h) const {
  Lienzo r(w, h);
  if (w_ <= 0 || h_ <= 0 || w <= 0 || h <= 0) return r;
  float sx = float(w_) / float(w), sy = float(h_) / float(h);
  // The bilinear path needs both axes to grow or stay; if one shrinks, the area average handles
  // both.
  if (sx <= 1.f && sy <= 1.f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Maps target centres to source centres. Growing 2 pixels to 4, x = 0 gives 0.5 * 0.5 -
        // 0.5 = -0.25, so the clamp below repeats the edge pixel.
        float fx = (float(x) + 0.5f) * sx - 0.5f, fy = (float(y) + 0.5f) * sy - 0.5f;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        float u = fx - float(ix), v = fy - float(iy);
        auto g = [&](int a, int b) { return at(std::clamp(a, 0, w_ - 1), std::clamp(b, 0, h_ - 1)); };
        Px a = g(ix, iy), b = g(ix + 1, iy), c = g(ix, iy + 1), d = g(ix + 1, iy + 1);
        auto m = [&](float p, float q, float s, float t) { return lerp(lerp(p, q, u), lerp(s, t, u), v); };
        r.at(x, y) = {m(a.r, b.r, c.r, d.r), m(a.g, b.g, c.g, d.g), m(a.b, b.b, c.b, d.b), m(a.a, b.a, c.a, d.a)};
      }
    return r;
  }
  // Area average: each target pixel takes the weighted mean of the source pixels it covers.
  for (int y = 0; y < h; ++y) {
    float y0 = float(y) * sy, y1 = y0 + sy;
    for (int x = 0; x < w; ++x) {
      float x0 = float(x) * sx, x1 = x0 + sx;
      Px s{};
      float peso = 0;
      for (int j = int(y0); j < int(std::ceil(y1)) && j < h_; ++j) {
        // The part of source row j that the target row covers. Reducing 5 rows to 2, target row 0
        // spans 0 to 2.5: rows 0 and 1 weigh 1 and row 2 weighs 0.5.
        float wy = std::min(y1, float(j + 1)) - std::max(y0, float(j));
        if (wy <= 0) continue;
        for (int i = int(x0); i < int(std::ceil(x1)) && i < w_; ++i) {
          float wx = std::min(x1, float(i + 1)) - std::max(x0, float(i));
          if (wx <= 0) continue;
          const Px& p = at(i, j);
          float k = wx * wy;
          s.r += p.r * k, s.g += p.g * k, s.b += p.b * k, s.a += p.a * k;
          peso += k;
        }
      }
      if (peso > 0) r.at(x, y) = {s.r / peso, s.g / peso, s.b / peso, s.a / peso};
    }
  }
  return r;
}

platform::gfx::Image Lienzo::imagen() const {
  platform::gfx::Image img(w_, h_);
  std::uint8_t* d = img.data();
  // 4x4 Bayer matrix, centred on zero, in units of one 8-bit step.
  static const float BAYER[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Px& p = at(x, y);
      float a = clamp01(p.a);
      // The offset runs from about -0.47 to 0.47 of a step, so exact 8-bit levels survive and
      // in-between ones are spread: 100.25 becomes 101 at 4 of the 16 places and 100 at the rest.
      float dither = (BAYER[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.f - 0.5f;
      auto canal = [&](float v) {
        float s = a > 1e-6f ? v / a : 0.f;
        return std::uint8_t(std::clamp(int(std::floor(clamp01(s) * 255.f + 0.5f + dither)), 0, 255));
      };
      std::size_t i = (std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4;
      d[i] = canal(p.r);
      d[i + 1] = canal(p.g);
      d[i + 2] = canal(p.b);
      d[i + 3] = std::uint8_t(std::clamp(int(std::floor(a * 255.f + 0.5f)), 0, 255));
    }
  return img;
}

Lienzo Lienzo::de_imagen(const platform::gfx::Image& img) {
  Lienzo r(img.width(), img.height());
  const std::uint8_t* s = img.data();
  for (int y = 0; y < r.h_; ++y)
    for (int x = 0; x < r.w_; ++x) {
      std::size_t i = (std::size_t(y) * std::size_t(r.w_) + std::size_t(x)) * 4;
      float a = float(s[i + 3]) / 255.f;
      r.at(x, y) = {float(s[i]) / 255.f * a, float(s[i + 1]) / 255.f * a, float(s[i + 2]) / 255.f * a, a};
    }
  return r;
}

Col rampa(const std::vector<Parada>& p, float t) {
  if (p.empty()) return {1, 1, 1, 1};
  if (t <= p.front().t) return p.front().c;
  for (std::size_t i = 1; i < p.size(); ++i)
    if (t <= p[i].t) {
      // Stops at 0.2 and 0.6 with t = 0.3 give k = 0.25. Two stops sharing one t make a hard edge:
      // a t up to it ends in the first colour and a t beyond it starts from the second.
      float k = (t - p[i - 1].t) / std::max(1e-6f, p[i].t - p[i - 1].t);
      return mezcla(p[i - 1].c, p[i].c, k);
    }
  return p.back().c;
}

}  // namespace assetgen
