// Signed distance shapes (negative inside, in pixels) and `Forma`, a silhouette made of many of
// them joined, cut and softened, that can be moved, scaled and mirrored as data. Figures,
// creatures, props and icons are all built from these.
#pragma once

#include <vector>

#include "lienzo.h"

namespace assetgen {

inline float sd_circulo(V2 p, V2 c, float r) {
  return len(p - c) - r;
}
inline float sd_caja(V2 p, V2 c, V2 medio, float radio = 0) {
  V2 d{std::fabs(p.x - c.x) - medio.x + radio, std::fabs(p.y - c.y) - medio.y + radio};
  V2 m{std::max(d.x, 0.f), std::max(d.y, 0.f)};
  return len(m) + std::min(std::max(d.x, d.y), 0.f) - radio;
}
// Segment from a to b with radius ra at a and rb at b (a tapered capsule).
float sd_capsula(V2 p, V2 a, V2 b, float ra, float rb);
float sd_elipse(V2 p, V2 c, V2 radios);
float sd_triangulo(V2 p, V2 a, V2 b, V2 c);
float sd_poligono(V2 p, const std::vector<V2>& v);
// Ring sector: centre c, radius r, thickness t, covering angles a0..a1 (radians).
float sd_arco(V2 p, V2 c, float r, float t, float a0, float a1);

inline float union_suave(float a, float b, float k) {
  if (k <= 0) return std::min(a, b);
  float h = clamp01(0.5f + 0.5f * (b - a) / k);
  return lerp(b, a, h) - k * h * (1 - h);
}

// One piece of a silhouette.
struct Pieza {
  enum Tipo { CIRCULO, CAPSULA, CAJA, ELIPSE, POLIGONO, ARCO } tipo = CIRCULO;
  enum Op { UNIR, RESTAR, CORTAR } op = UNIR;  // CORTAR keeps only the overlap
  V2 a, b;                                     // centre / end points / half sizes
  float r1 = 0, r2 = 0, suave = 0;             // radii; arc: radius, thickness; a..b angles in b
  std::vector<V2> puntos;
  Caja limite;  // bounds of the piece, for skipping it far away
};

class Forma {
 public:
  Forma& circulo(V2 c, float r, float suave = 0);
  Forma& capsula(V2 a, V2 b, float ra, float rb, float suave = 0);
  Forma& caja(V2 c, V2 medio, float radio = 0, float suave = 0);
  Forma& elipse(V2 c, V2 radios, float suave = 0);
  Forma& poligono(std::vector<V2> puntos, float suave = 0);
  // Closed shape through the points with rounded joins: a polygon grown by `radio`.
  Forma& arco(V2 c, float r, float grosor, float a0, float a1, float suave = 0);
  // The next pieces remove from (or intersect with) everything before them.
  Forma& restar();
  Forma& cortar();
  Forma& unir();
  // Every piece of o with its own operations (after `restar` or `cortar`, its joined pieces
  // take that operation instead).
  Forma& agregar(const Forma& o);

  float d(V2 p) const;
  // Distance and its gradient (outward normal) by central differences.
  float d_grad(V2 p, V2& g) const;
  Caja limite() const;
  bool vacia() const { return piezas_.empty(); }

  // Copies moved, scaled about the origin and mirrored about x = eje.
  Forma movida(V2 d) const;
  Forma escalada(float k) const;
  Forma espejo_x(float eje) const;
  Forma girada(float ang, V2 centro) const;

 private:
  Pieza& nueva(Pieza::Tipo t);
  std::vector<Pieza> piezas_;
  Pieza::Op op_ = Pieza::UNIR;
};

}  // namespace assetgen
